// Every visual penalty reads its strength from one table of values derived from the eased danger,
// so the effects stay in step with each other and the table can be checked on its own.

export interface PenaltyParams {
  cornerOpacity: number;
  centerOpacity: number;
  amplitude: number;
  shakeDurationMs: number;
  shakeDeg: number;
  flickerMs: number;
  flickerOpacity: number;
  textFadeLevel: number;
  numLines: number;
  glitchAlpha: number;
  scanlineAlpha: number;
  flashChance: number;
  flashAlpha: number;
  bugCount: number;
}

/** Halves go upward, also for negative values (Math.round already does this). */
const round = Math.round;

/** Squaring keeps the first seconds of the ramp gentle and the last ones harsh. */
export function easeDanger(progress: number): number {
  return progress * progress;
}

function textFadeLevel(p: number): number {
  if (p < 0.25) return 0;
  if (p < 0.5) return 1;
  if (p < 0.75) return 2;
  if (p < 1) return 3;
  return 4;
}

export function penaltyParams(p: number): PenaltyParams {
  return {
    cornerOpacity: 0.75 * p,
    centerOpacity: Math.max(0, 1.6 * p - 0.6) * 0.3,
    amplitude: round(8 * p),
    shakeDurationMs: round(600 - 480 * p),
    shakeDeg: 0.8 * p,
    flickerMs: p < 0.1 ? 0 : round(1500 - 1420 * p),
    flickerOpacity: 0.6 * p,
    textFadeLevel: textFadeLevel(p),
    numLines: Math.floor(2 + 22 * p),
    glitchAlpha: 0.65 * p,
    scanlineAlpha: p > 0.5 ? 0.06 * p : 0,
    flashChance: p > 0.85 ? 0.04 : 0,
    flashAlpha: 0.15 * p,
    bugCount: p < 0.1 ? 0 : Math.floor(((p - 0.1) / 0.9) * 14),
  };
}
