import { describe, expect, test } from 'vitest';
import { previewFrame, previewProperties } from './previewMotion';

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

test('a frame becomes the custom properties of the style sheet', () => {
  expect(previewProperties(previewFrame(1))).toEqual([
    ['--shake-x', '2px'], ['--glitch-top', '42.5%'], ['--glitch-bottom', '41%'],
    ['--bug0-y', '5.3px'], ['--bug0-opacity', '0.67'], ['--bug1-y', '-8px'], ['--bug1-opacity', '1'],
    ['--bug2-y', '18.7px'], ['--bug2-opacity', '0.33'],
  ]);
});
