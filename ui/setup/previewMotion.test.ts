import { describe, expect, test } from 'vitest';
import { PREVIEW_CYCLE, previewFrame, previewRules } from './previewMotion';

describe('previewFrame', () => {
  test('the "Aa" trembles: left and right on alternate ticks', () => {
    expect([0, 1, 2, 3].map((t) => previewFrame(t).shakeX)).toEqual([-2, 2, -2, 2]);
  });

  test('the glitch band goes from 30-50 % to 55-68 % of the height and back in four ticks', () => {
    expect([0, 1, 2, 3, 4].map((t) => [previewFrame(t).glitchTop, previewFrame(t).glitchBottom])).toEqual([
      [30, 50], [42.5, 41], [55, 32], [42.5, 41], [30, 50],
    ]);
  });

  test('each insect falls from 8 px above the box, fading, over three ticks; each starts a tick after the one before', () => {
    const first = [0, 1, 2, 3].map((t) => previewFrame(t).bugs[0]);
    expect(first).toEqual([{ y: -8, opacity: 1 }, { y: 5.3, opacity: 0.67 }, { y: 18.7, opacity: 0.33 }, { y: -8, opacity: 1 }]);
    expect(previewFrame(4).bugs.map((b) => b.y)).toEqual([5.3, -8, 18.7]);
  });
});

test('every frame of the cycle becomes rules under its own name, with the frame\'s values', () => {
  const rules = previewRules('.grid');
  expect(rules).toContain('.grid[data-preview-frame="1"] .prevShakeInner { transform: translateX(2px); }');
  expect(rules).toContain('.grid[data-preview-frame="1"] .prevGlitch::after { clip-path: inset(42.5% 0 41% 0); }');
  expect(rules).toContain('.grid[data-preview-frame="1"] .bug:nth-child(1) { transform: translateY(5.3px); opacity: 0.67; }');
  expect(rules).toContain('.grid[data-preview-frame="1"] .bug:nth-child(3) { transform: translateY(18.7px); opacity: 0.33; }');
  expect(rules).not.toContain(`data-preview-frame="${PREVIEW_CYCLE}"`);
  expect(rules).not.toContain('var(');
});

test('the cycle is whole: the frame after its last is its first', () => {
  expect(previewFrame(PREVIEW_CYCLE)).toEqual(previewFrame(0));
});
