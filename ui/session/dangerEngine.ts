// The idle counter and the danger ramp, outside React so that the operations read as they run.
// Every input is read through `read()` at the moment it matters, so a changed grace period,
// pause flag or bomb callback takes effect at the next tick, arming or frame.
import type { ModeId } from './config';
import { dangerLevelOf, rampProgress, shouldPublish, type DangerState } from './dangerLevel';
import { roundHalfUp } from './rounding';

export interface DangerInputs {
  mode: ModeId;
  gracePeriod: number;
  paused: boolean;
  onKamikazeDelete: () => void;
}

export interface DangerEngine {
  restart(): void;
  /** A pause: counting and ramp stop and the danger clears; grace hits stay. */
  halt(): void;
  dispose(): void;
  /** Undo `dispose` when React mounts the same engine again. */
  revive(): void;
}

export const IDLE_TICK_MS = 1000;

export function createDangerEngine(read: () => DangerInputs, publish: (state: DangerState) => void): DangerEngine {
  let idleCount = 0;
  let hits = 0;
  let tickTimer: ReturnType<typeof setTimeout> | undefined;
  let armTimer: ReturnType<typeof setTimeout> | undefined;
  let frame: number | undefined;
  let rampStart = 0;
  let shown: DangerState = { dangerLevel: 0, dangerProgress: 0, graceHits: 0 };
  // An editor update after the screen went away must not leave timers behind.
  let disposed = false;

  function show(next: DangerState) {
    if (next.dangerLevel === shown.dangerLevel && next.dangerProgress === shown.dangerProgress && next.graceHits === shown.graceHits) return;
    shown = next;
    publish(next);
  }

  function stopRamp() {
    if (frame !== undefined) cancelAnimationFrame(frame);
    if (armTimer !== undefined) clearTimeout(armTimer);
    frame = undefined;
    armTimer = undefined;
  }

  function stopTick() {
    if (tickTimer !== undefined) clearTimeout(tickTimer);
    tickTimer = undefined;
  }

  function clearDanger() {
    idleCount = 0;
    show({ dangerLevel: 0, dangerProgress: 0, graceHits: hits });
  }

  function onFrame(stamp: number) {
    frame = undefined;
    const { paused, mode } = read();
    if (paused || mode === 'zen') {
      show({ dangerLevel: 0, dangerProgress: 0, graceHits: hits });
      return;
    }
    const progress = rampProgress(stamp, rampStart);
    const level = dangerLevelOf(progress);
    // Level 4 only comes with progress exactly 1 and always differs from the level before,
    // so the ramp always ends on a publication of exactly 1.
    if (shouldPublish(shown, progress, level)) show({ dangerLevel: level, dangerProgress: progress, graceHits: hits });
    if (progress < 1) frame = requestAnimationFrame(onFrame);
  }

  function onArmed() {
    armTimer = undefined;
    const { paused, mode } = read();
    if (paused || mode === 'zen') return;
    rampStart = performance.now();
    frame = requestAnimationFrame(onFrame);
  }

  function arm() {
    stopRamp();
    const { mode, gracePeriod } = read();
    if (mode === 'kamikaze') return;
    // The delay is the grace period of this moment; a later change waits for the next arming.
    armTimer = setTimeout(onArmed, gracePeriod * 1000);
  }

  function tick() {
    tickTimer = undefined;
    const { paused, gracePeriod, mode } = read();
    if (paused) return;
    idleCount += 1;
    // Exactly equal, not "at least": one hit per stretch unless the grace period is raised
    // past the count after a hit.
    if (idleCount === roundHalfUp(gracePeriod)) {
      hits += 1;
      show({ ...shown, graceHits: hits });
      if (mode === 'kamikaze') read().onKamikazeDelete();
    }
    // A bomb that deleted at once has restarted the engine, which scheduled its own first tick.
    if (tickTimer === undefined) tickTimer = setTimeout(tick, IDLE_TICK_MS);
  }

  function restart() {
    if (disposed) return;
    stopTick();
    stopRamp();
    clearDanger();
    tickTimer = setTimeout(tick, IDLE_TICK_MS);
    arm();
  }

  return {
    restart,
    halt() {
      stopTick();
      stopRamp();
      clearDanger();
    },
    dispose() {
      disposed = true;
      stopTick();
      stopRamp();
    },
    revive() {
      disposed = false;
    },
  };
}
