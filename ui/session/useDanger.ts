// Turns idle time into grace hits and, in "pressure", a danger ramp from 0 to 1.
import { useEffect, useRef, useState } from 'react';
import type { ModeId } from './config';
import { createDangerEngine } from './dangerEngine';
import type { DangerState } from './dangerLevel';
import { useLatest } from './useLatest';

export { DANGER_RAMP_SECONDS, type DangerState } from './dangerLevel';

export interface DangerOptions {
  mode: ModeId;
  gracePeriod: number;
  paused: boolean;
  onKamikazeDelete: () => void;
}

export interface DangerControls extends DangerState {
  /** Same function for the life of the engine. */
  reset: () => void;
}

const CALM: DangerState = { dangerLevel: 0, dangerProgress: 0, graceHits: 0 };

export function useDanger(options: DangerOptions): DangerControls {
  const inputs = useLatest(options);
  const [state, setState] = useState(CALM);
  const [engine] = useState(() => createDangerEngine(() => inputs.current, setState));
  const [reset] = useState(() => () => engine.restart());
  const handledPaused = useRef<boolean | undefined>(undefined);

  useEffect(() => {
    engine.revive();
    // In "zen" the engine waits for its first reset.
    if (inputs.current.mode !== 'zen') engine.restart();
    return () => engine.dispose();
  }, [engine, inputs]);

  const { paused } = options;
  useEffect(() => {
    const before = handledPaused.current;
    handledPaused.current = paused;
    if (before === undefined || before === paused) return;
    if (paused) engine.halt();
    else engine.restart();
  }, [paused, engine]);

  return { ...state, reset };
}
