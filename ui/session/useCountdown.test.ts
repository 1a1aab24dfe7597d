import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { elapsedPercent, useCountdown, type CountdownOptions } from './useCountdown';

beforeEach(() => { vi.useFakeTimers(); });
afterEach(() => { vi.useRealTimers(); });

function mount(options: Partial<CountdownOptions> = {}) {
  const onExpire = vi.fn();
  const props: CountdownOptions = { totalSeconds: 1500, paused: false, onExpire, ...options };
  const hook = renderHook((p: CountdownOptions) => useCountdown(p), { initialProps: props });
  const advance = (ms: number) => act(() => { vi.advanceTimersByTime(ms); });
  return { ...hook, props, onExpire, advance };
}

test('a pause 700 ms into a second drops that fraction; the next second comes 1000 ms after the resume', () => {
  const { result, rerender, props, advance } = mount();
  advance(2700);
  expect(result.current.elapsed).toBe(2);
  rerender({ ...props, paused: true });
  expect(result.current.elapsed).toBe(2);
  advance(5000);
  expect(result.current.elapsed).toBe(2);
  rerender({ ...props, paused: false });
  advance(999);
  expect(result.current.elapsed).toBe(2);
  advance(1);
  expect(result.current.elapsed).toBe(3);
});

test('expiry is called once, on the firing that reaches the limit, and counting goes on', () => {
  const { result, onExpire, advance } = mount();
  advance(1499_000);
  expect(onExpire).not.toHaveBeenCalled();
  advance(1000);
  expect(result.current).toEqual({ elapsed: 1500, elapsedPct: 100 });
  expect(onExpire).toHaveBeenCalledTimes(1);
  advance(2000);
  expect(result.current).toEqual({ elapsed: 1502, elapsedPct: 100 });
  expect(onExpire).toHaveBeenCalledTimes(1);
});

test('a limit of 0 expires at the first firing and the share stays 0', () => {
  const { result, onExpire, advance } = mount({ totalSeconds: 0 });
  advance(1000);
  expect(onExpire).toHaveBeenCalledTimes(1);
  expect(result.current).toEqual({ elapsed: 1, elapsedPct: 0 });
});

test('the newest expiry callback is the one called, without restarting the timer', () => {
  const { rerender, props, onExpire, advance } = mount({ totalSeconds: 3 });
  advance(2500);
  const newer = vi.fn();
  rerender({ ...props, onExpire: newer });
  advance(500);
  expect(onExpire).not.toHaveBeenCalled();
  expect(newer).toHaveBeenCalledTimes(1);
});

test('the timer stops when its owner goes away', () => {
  const { unmount } = mount();
  unmount();
  expect(vi.getTimerCount()).toBe(0);
});

test.each([
  [7, 1500, 0],
  [8, 1500, 1],
  [750, 1500, 50],
  [1501, 1500, 100],
  [5, 0, 0],
])('elapsedPercent(%i, %i) is %i', (elapsed, total, pct) => {
  expect(elapsedPercent(elapsed, total)).toBe(pct);
});
