import { penaltyParams } from './penaltyParams';

/**
 * The flicker's timer period for eased danger p, or 0 when no flicker runs. Rounding to whole
 * tenths of a second keeps the rhythm steady while p creeps up in small steps: the timer is only
 * replaced when this value changes.
 */
export function flickerPeriod(p: number): number {
  const { flickerMs } = penaltyParams(p);
  if (flickerMs <= 0 || p >= 1) return 0;
  return Math.round(flickerMs / 100) * 100;
}

/** The colour transition is tied to the rhythm so each flick has time to settle. */
export function flickerTransitionMs(period: number): number {
  return Math.round(period * 0.3);
}

export function flickerBackground(on: boolean, flickerOpacity: number): string {
  return on ? `rgba(60, 60, 60, ${flickerOpacity})` : `rgba(0, 0, 0, ${flickerOpacity * 0.7})`;
}
