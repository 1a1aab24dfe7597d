// Drawing rules of the setup screen for values the controls did not produce themselves
// (a hand-edited settings file can hold anything in any member).
import type { SliderRange } from './setupTables';

/**
 * Where a slider's thumb stands for a stored value: clamped to the range, then on the nearest
 * step, halfway cases upward. A value that is no number at all sits where the browser would
 * put it, in the middle.
 */
export function sliderPosition(value: unknown, { min, max, step }: SliderRange): number {
  const number = typeof value === 'number' ? value : Number(value);
  const wanted = Number.isNaN(number) ? min + (max - min) / 2 : Math.min(max, Math.max(min, number));
  const onStep = min + Math.floor((wanted - min) / step + 0.5) * step;
  return Math.min(max, onStep);
}

export interface ModeSections {
  graceRow: boolean;
  /** The penalty and sound sections: hidden, shown but disabled, or usable. */
  styles: 'hidden' | 'disabled' | 'usable';
}

export function modeSections(mode: unknown): ModeSections {
  if (mode === 'zen') return { graceRow: false, styles: 'disabled' };
  if (mode === 'kamikaze') return { graceRow: true, styles: 'hidden' };
  return { graceRow: true, styles: 'usable' };
}

/** A stored value as text, unchanged where it is one; objects would not draw at all otherwise. */
export function valueText(value: unknown): string {
  return typeof value === 'object' && value !== null ? JSON.stringify(value) : String(value);
}
