import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { PenaltyLayer } from './PenaltyLayer';
import { flickerPeriod, flickerTransitionMs } from './flicker';

describe('flicker period', () => {
  test('over a ramp published in steps of 0.01 it runs 1400, 1300 … 100 ms, then stops at full danger', () => {
    const periods: number[] = [];
    for (let k = 0; k <= 100; k++) {
      const period = flickerPeriod((k / 100) ** 2);
      if (period !== periods.at(-1)) periods.push(period);
    }
    expect(periods).toEqual([0, 1400, 1300, 1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100, 0]);
  });

  test('starts at p 0.1 with a 1400 ms period and 420 ms transitions', () => {
    expect(flickerPeriod(0.0999)).toBe(0);
    expect(flickerPeriod(0.1)).toBe(1400);
    expect(flickerTransitionMs(1400)).toBe(420);
    expect(flickerPeriod(0.9999)).toBe(100);
  });
});

describe('BlackoutPenalty', () => {
  let wrap: HTMLElement;
  const show = (progress: number) => <PenaltyLayer penalty="blackout" dangerProgress={progress} />;

  beforeEach(() => {
    vi.useFakeTimers();
    wrap = document.createElement('div');
    wrap.id = 'editor-wrap';
    document.body.appendChild(wrap);
  });
  afterEach(() => {
    cleanup();
    wrap.remove();
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  const fill = () => wrap.querySelector<HTMLElement>('.penalty-flicker .flickerFill');

  test('keeps its timer while the rounded period holds and replaces it only when it changes', () => {
    const setIntervalSpy = vi.spyOn(globalThis, 'setInterval');
    const view = render(show(Math.sqrt(0.1)), { container: wrap });
    expect(setIntervalSpy).toHaveBeenCalledTimes(1);
    expect(setIntervalSpy.mock.calls[0][1]).toBe(1400);
    expect(fill()!.style.transition).toBe('background 420ms');

    view.rerender(show(0.32)); // 1355 ms: still 1400
    view.rerender(show(0.325)); // 1350 ms: still 1400
    expect(setIntervalSpy).toHaveBeenCalledTimes(1);

    view.rerender(show(0.33)); // 1345 ms: 1300
    expect(setIntervalSpy).toHaveBeenCalledTimes(2);
    expect(setIntervalSpy.mock.calls[1][1]).toBe(1300);
    expect(vi.getTimerCount()).toBe(1);
  });

  test('the flag flips every period and keeps its state across a change of rhythm', () => {
    const view = render(show(Math.sqrt(0.1)), { container: wrap });
    const off = fill()!.style.background;
    act(() => vi.advanceTimersByTime(1400));
    const on = fill()!.style.background;
    expect(on).not.toBe(off);
    expect(on).toContain('rgb');
    view.rerender(show(0.4));
    expect(fill()!.style.background).toMatch(/^rgba\(60, 60, 60/);
    act(() => vi.advanceTimersByTime(1300));
    expect(fill()!.style.background).toMatch(/^rgba\(0, 0, 0/);
  });

  test.each([
    [0.3, '0'],
    [0.5, '1'],
    [0.71, '2'],
    [0.87, '3'],
    [1, '4'],
  ])('progress %s marks the editor area with level %s', (progress, level) => {
    render(show(progress), { container: wrap });
    expect(wrap.getAttribute('data-blackout')).toBe(level);
  });

  test('at full danger the flicker stops and the black screen with the line is shown; an edit brings the text back', () => {
    const view = render(show(0.99), { container: wrap });
    expect(vi.getTimerCount()).toBe(1);
    view.rerender(show(1));
    expect(vi.getTimerCount()).toBe(0);
    expect(wrap.querySelector('.penalty-flicker')).toBeNull();
    expect(wrap.querySelector('.penalty-blackout .blackoutScreen')).not.toBeNull();
    expect(wrap.querySelector('.penalty-blackout .tvOffLine')).not.toBeNull();

    view.rerender(show(0));
    expect(wrap.hasAttribute('data-blackout')).toBe(false);
    expect(wrap.querySelector('.penalty-blackout')).toBeNull();
  });

  test('below p 0.1 nothing is drawn and only level 0 is set', () => {
    render(show(0.3), { container: wrap });
    expect(wrap.querySelector('.penalty-flicker, .penalty-blackout')).toBeNull();
    expect(vi.getTimerCount()).toBe(0);
  });
});
