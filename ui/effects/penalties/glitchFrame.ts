import type { PenaltyParams } from './penaltyParams';

type GlitchParams = Pick<PenaltyParams, 'numLines' | 'glitchAlpha' | 'scanlineAlpha' | 'flashChance' | 'flashAlpha'>;

/** The subset of the 2-D context a glitch frame touches; a recording stand-in fits it in tests. */
export type GlitchContext = Pick<CanvasRenderingContext2D, 'clearRect' | 'fillRect'> & { fillStyle: unknown };

/**
 * One frame of interference. The order of the random draws is fixed (position, size, alpha,
 * colour, then the flash) so the same sequence of numbers always yields the same picture.
 */
export function drawGlitchFrame(
  ctx: GlitchContext,
  width: number,
  height: number,
  params: GlitchParams,
  random: () => number = Math.random,
): void {
  ctx.clearRect(0, 0, width, height);
  for (let i = 0; i < params.numLines; i++) {
    const y = random() * height;
    const barHeight = random() * 4 + 1;
    const barWidth = (random() * 0.5 + 0.1) * width;
    const x = random() * (width - barWidth);
    const alpha = random() * params.glitchAlpha + 0.05;
    const r = Math.floor(random() * 255);
    const g = Math.floor(random() * 255);
    const b = Math.floor(random() * 255);
    ctx.fillStyle = `rgba(${r}, ${g}, ${b}, ${alpha})`;
    ctx.fillRect(x, y, barWidth, barHeight);
  }
  if (params.scanlineAlpha > 0) {
    ctx.fillStyle = `rgba(0, 0, 0, ${params.scanlineAlpha})`;
    for (let row = 0; row < height; row += 4) ctx.fillRect(0, row, width, 2);
  }
  if (params.flashChance > 0 && random() < params.flashChance) {
    ctx.fillStyle = `rgba(255, 255, 255, ${params.flashAlpha})`;
    ctx.fillRect(0, 0, width, height);
  }
}
