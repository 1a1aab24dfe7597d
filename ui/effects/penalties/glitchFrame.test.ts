import { describe, expect, test } from 'vitest';
import { drawGlitchFrame, type GlitchContext } from './glitchFrame';
import { penaltyParams } from './penaltyParams';

type Op = [string, ...unknown[]];

function recorder(): GlitchContext & { ops: Op[] } {
  const ops: Op[] = [];
  return {
    ops,
    fillStyle: '',
    clearRect: (...a: number[]) => void ops.push(['clear', ...a]),
    fillRect(...a: number[]) {
      ops.push(['fill', this.fillStyle, ...a]);
    },
  };
}

/** Returns the given draws in order, then fails loudly if asked for more. */
function draws(...values: number[]) {
  let i = 0;
  return () => {
    if (i >= values.length) throw new Error(`draw ${i + 1} was not expected`);
    return values[i++];
  };
}

describe('drawGlitchFrame', () => {
  test('draws each bar from eight draws in a fixed order', () => {
    const ctx = recorder();
    // y, height, width, x, alpha, red, green, blue
    drawGlitchFrame(ctx, 200, 100, { ...penaltyParams(0), numLines: 1 }, draws(0.5, 0.25, 0.8, 0.5, 0.5, 0.1, 0.5, 0.999));
    const barWidth = (0.8 * 0.5 + 0.1) * 200; // 100
    expect(ctx.ops).toEqual([
      ['clear', 0, 0, 200, 100],
      ['fill', 'rgba(25, 127, 254, 0.05)', 0.5 * (200 - barWidth), 50, barWidth, 2],
    ]);
  });

  test('at p just above 0 it draws 2 bars, no scan lines and takes no flash draw', () => {
    const ctx = recorder();
    drawGlitchFrame(ctx, 10, 10, penaltyParams(0.0001), draws(...Array(16).fill(0.5)));
    expect(ctx.ops.filter((op) => op[0] === 'fill')).toHaveLength(2);
  });

  test('at full danger: 24 bars, a 2-px scan line every fourth row, and a flash when its draw is below 0.04', () => {
    const ctx = recorder();
    drawGlitchFrame(ctx, 50, 10, penaltyParams(1), draws(...Array(24 * 8).fill(0.5), 0.039));
    const fills = ctx.ops.filter((op) => op[0] === 'fill');
    expect(fills).toHaveLength(24 + 3 + 1);
    expect(fills.slice(24, 27)).toEqual([0, 4, 8].map((row) => ['fill', 'rgba(0, 0, 0, 0.06)', 0, row, 50, 2]));
    expect(fills[27]).toEqual(['fill', 'rgba(255, 255, 255, 0.15)', 0, 0, 50, 10]);

    const calm = recorder();
    drawGlitchFrame(calm, 50, 10, penaltyParams(1), draws(...Array(24 * 8).fill(0.5), 0.04));
    expect(calm.ops.filter((op) => op[0] === 'fill')).toHaveLength(27);
  });
});
