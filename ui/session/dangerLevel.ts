// The arithmetic of the danger ramp.

export const DANGER_RAMP_SECONDS = 12;
/** The ramp publishes only when the progress has moved this far, or the level changed. */
export const PUBLISH_STEP = 0.01;

export interface DangerState {
  dangerLevel: number;
  dangerProgress: number;
  graceHits: number;
}

/** 0.35, 0.6 and 0.8 of the ramp are 4.2 s, 7.2 s and 9.6 s; level 4 is progress exactly 1. */
export function dangerLevelOf(progress: number): number {
  if (progress < 0.35) return 0;
  if (progress < 0.6) return 1;
  if (progress < 0.8) return 2;
  if (progress < 1) return 3;
  return 4;
}

export function rampProgress(frameStamp: number, rampStart: number): number {
  const seconds = (frameStamp - rampStart) / 1000;
  // A frame's time stamp may predate the arming moment by part of a frame.
  return Math.max(0, Math.min(1, seconds / DANGER_RAMP_SECONDS));
}

export function shouldPublish(shown: DangerState, progress: number, level: number): boolean {
  return Math.abs(progress - shown.dangerProgress) >= PUBLISH_STEP || level !== shown.dangerLevel;
}
