import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { PenaltyLayer } from './PenaltyLayer';
import { redVignette } from './RedPenalty';
import { SHAKE_STYLE_ID } from './shakeKeyframes';

let wrap: HTMLElement;

beforeEach(() => {
  wrap = document.createElement('div');
  wrap.id = 'editor-wrap';
  document.body.appendChild(wrap);
  // jsdom has no 2-D context; the glitch layer must cope without one.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});
afterEach(() => {
  cleanup();
  wrap.remove();
  vi.restoreAllMocks();
});

const layer = (penalty: string, progress: number) => <PenaltyLayer penalty={penalty} dangerProgress={progress} />;

describe('PenaltyLayer', () => {
  test.each(['red', 'shake', 'blackout', 'glitch', 'bugs'])('"%s" at progress 0 leaves no trace', (penalty) => {
    const view = render(layer(penalty, 0.9), { container: wrap });
    view.rerender(layer(penalty, 0));
    expect(wrap.children).toHaveLength(0);
    expect(wrap.hasAttribute('data-blackout')).toBe(false);
    expect(wrap.style.animation).toBe('');
  });

  test('a style outside the five shows nothing', () => {
    render(layer('confetti', 1), { container: wrap });
    expect(wrap.children).toHaveLength(0);
  });

  test.each([
    ['red', '.penalty-red'],
    ['glitch', '.penalty-glitch canvas'],
    ['bugs', '.penalty-bugs'],
  ])('"%s" draws its layer', (penalty, selector) => {
    render(layer(penalty, 0.5), { container: wrap });
    expect(wrap.querySelector(selector)).not.toBeNull();
  });
});

test('the red vignette: four corners, the right ones a shade weaker, and a centre from p 0.375', () => {
  expect(redVignette(1)).toBe(
    [
      'radial-gradient(ellipse farthest-corner at 0% 0%, rgba(226, 75, 74, 0.75) 0%, transparent 60%)',
      'radial-gradient(ellipse farthest-corner at 100% 0%, rgba(226, 75, 74, 0.72) 0%, transparent 60%)',
      'radial-gradient(ellipse farthest-corner at 0% 100%, rgba(226, 75, 74, 0.75) 0%, transparent 60%)',
      'radial-gradient(ellipse farthest-corner at 100% 100%, rgba(226, 75, 74, 0.72) 0%, transparent 60%)',
      'radial-gradient(ellipse farthest-corner at 50% 50%, rgba(226, 75, 74, 0.3) 0%, transparent 65%)',
    ].join(', '),
  );
  expect(redVignette(0.37)).toContain('rgba(226, 75, 74, 0) 0%, transparent 65%');
  expect(redVignette(0.5)).toContain('rgba(226, 75, 74, 0.06');
});

describe('ShakePenalty', () => {
  test('sets no animation below p 0.0625', () => {
    render(layer('shake', 0.24), { container: wrap });
    expect(wrap.style.animation).toBe('');
  });

  test('drives the animation from the custom properties and clears it when removed', () => {
    const view = render(layer('shake', 0.5), { container: wrap }); // p 0.25
    expect(wrap.style.getPropertyValue('--sa')).toBe('2');
    expect(wrap.style.getPropertyValue('--sd')).toBe('0.20');
    expect(wrap.style.animation).toContain('shakeDynamic 480ms');
    view.rerender(layer('shake', 1));
    expect(wrap.style.getPropertyValue('--sa')).toBe('8');
    expect(wrap.style.getPropertyValue('--sd')).toBe('0.80');
    expect(wrap.style.animation).toContain('shakeDynamic 120ms');
    view.rerender(layer('shake', 0));
    expect(wrap.style.animation).toBe('');
    expect(wrap.style.getPropertyValue('--sa')).toBe('8');
  });

  test('adds its keyframes to the page once, over several ramps', () => {
    for (let ramp = 0; ramp < 3; ramp++) {
      render(layer('shake', 0.8), { container: wrap });
      cleanup();
    }
    expect(document.querySelectorAll(`#${SHAKE_STYLE_ID}`)).toHaveLength(1);
    expect(document.getElementById(SHAKE_STYLE_ID)!.textContent).toContain('@keyframes shakeDynamic');
  });
});
