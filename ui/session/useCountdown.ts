// The session clock: whole seconds of unpaused writing time, with one expiry call.
import { useEffect, useRef, useState } from 'react';
import { roundHalfUp } from './rounding';
import { useLatest } from './useLatest';

export interface CountdownOptions {
  totalSeconds: number;
  paused: boolean;
  onExpire: () => void;
}

export interface CountdownState {
  elapsed: number;
  elapsedPct: number;
}

export const COUNTDOWN_TICK_MS = 1000;

export function elapsedPercent(elapsed: number, totalSeconds: number): number {
  return totalSeconds > 0 ? Math.min(100, roundHalfUp((elapsed / totalSeconds) * 100)) : 0;
}

export function useCountdown({ totalSeconds, paused, onExpire }: CountdownOptions): CountdownState {
  const [elapsed, setElapsed] = useState(0);
  // The count lives in a ref as well so the firing can test expiry outside a state updater,
  // which React may run twice.
  const count = useRef(0);
  const expired = useRef(false);
  const latestOnExpire = useLatest(onExpire);

  useEffect(() => {
    if (paused) return;
    // A fresh interval on every resume: the part of a second run before a pause is dropped.
    const timer = setInterval(() => {
      count.current += 1;
      setElapsed(count.current);
      if (count.current >= totalSeconds && !expired.current) {
        expired.current = true;
        latestOnExpire.current();
      }
    }, COUNTDOWN_TICK_MS);
    return () => clearInterval(timer);
  }, [paused, totalSeconds, latestOnExpire]);

  return { elapsed, elapsedPct: elapsedPercent(elapsed, totalSeconds) };
}
