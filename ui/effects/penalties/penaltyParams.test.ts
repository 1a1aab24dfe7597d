import { describe, expect, test } from 'vitest';
import { easeDanger, penaltyParams } from './penaltyParams';

// Columns: p, cornerOpacity, centerOpacity, amplitude, shakeDurationMs, shakeDeg, flickerMs,
// flickerOpacity, textFadeLevel, numLines, glitchAlpha, scanlineAlpha, flashChance, flashAlpha, bugCount
const TABLE = [
  [0, 0, 0, 0, 600, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0],
  [0.0625, 0.046875, 0, 1, 570, 0.05, 0, 0.0375, 0, 3, 0.040625, 0, 0, 0.009375, 0],
  [0.1, 0.075, 0, 1, 552, 0.08, 1358, 0.06, 0, 4, 0.065, 0, 0, 0.015, 0],
  [0.25, 0.1875, 0, 2, 480, 0.2, 1145, 0.15, 1, 7, 0.1625, 0, 0, 0.0375, 2],
  [0.375, 0.28125, 0, 3, 420, 0.3, 968, 0.225, 1, 10, 0.24375, 0, 0, 0.05625, 4],
  [0.5, 0.375, 0.06, 4, 360, 0.4, 790, 0.3, 2, 13, 0.325, 0, 0, 0.075, 6],
  [0.75, 0.5625, 0.18, 6, 240, 0.6, 435, 0.45, 3, 18, 0.4875, 0.045, 0, 0.1125, 10],
  [0.85, 0.6375, 0.228, 7, 192, 0.68, 293, 0.51, 3, 20, 0.5525, 0.051, 0, 0.1275, 11],
  [0.9375, 0.703125, 0.27, 8, 150, 0.75, 169, 0.5625, 3, 22, 0.609375, 0.05625, 0.04, 0.140625, 13],
  [1, 0.75, 0.3, 8, 120, 0.8, 80, 0.6, 4, 24, 0.65, 0.06, 0.04, 0.15, 14],
] as const;

describe('penaltyParams', () => {
  test.each(TABLE)(
    'at p = %s',
    (p, cornerOpacity, centerOpacity, amplitude, shakeDurationMs, shakeDeg, flickerMs, flickerOpacity,
      textFadeLevel, numLines, glitchAlpha, scanlineAlpha, flashChance, flashAlpha, bugCount) => {
      const got = penaltyParams(p);
      // Whole-number values must be exact; the rest are products and may carry float noise.
      expect({
        amplitude: got.amplitude,
        shakeDurationMs: got.shakeDurationMs,
        flickerMs: got.flickerMs,
        textFadeLevel: got.textFadeLevel,
        numLines: got.numLines,
        flashChance: got.flashChance,
        bugCount: got.bugCount,
      }).toEqual({ amplitude, shakeDurationMs, flickerMs, textFadeLevel, numLines, flashChance, bugCount });
      const fractions = { cornerOpacity, centerOpacity, shakeDeg, flickerOpacity, glitchAlpha, scanlineAlpha, flashAlpha };
      for (const [key, want] of Object.entries(fractions)) {
        expect(got[key as keyof typeof fractions], key).toBeCloseTo(want, 10);
      }
    },
  );

  test.each([
    [0.1642, 0],
    [0.1643, 1],
    [0.999, 13],
    [1, 14],
  ])('the insects at p = %s number %s', (p, count) => {
    expect(penaltyParams(p).bugCount).toBe(count);
  });

  test('the text-fade and glitch thresholds fall on the right side', () => {
    expect(penaltyParams(0.0999).flickerMs).toBe(0);
    expect(penaltyParams(0.2499).textFadeLevel).toBe(0);
    expect(penaltyParams(0.9999).textFadeLevel).toBe(3);
    expect(penaltyParams(0.85).flashChance).toBe(0);
    expect(penaltyParams(0.5).scanlineAlpha).toBe(0);
  });

  test('easing squares the raw progress', () => {
    expect(easeDanger(0.5)).toBe(0.25);
    expect(easeDanger(1)).toBe(1);
  });
});
