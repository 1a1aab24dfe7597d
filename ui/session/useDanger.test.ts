import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { ModeId } from './config';
import { dangerLevelOf, rampProgress, shouldPublish } from './dangerLevel';
import { DANGER_RAMP_SECONDS, useDanger, type DangerOptions, type DangerState } from './useDanger';

beforeEach(() => { vi.useFakeTimers(); });
afterEach(() => { vi.useRealTimers(); });

/** Mounted at fake time 0; `at(ms)` moves the clock to an absolute time. */
function mount(options: Partial<DangerOptions> = {}) {
  const props: DangerOptions = { mode: 'pressure', gracePeriod: 10, paused: false, onKamikazeDelete: () => {}, ...options };
  const published: DangerState[] = [];
  const hook = renderHook((p: DangerOptions) => {
    const state = useDanger(p);
    const last = published[published.length - 1];
    if (!last || last.dangerProgress !== state.dangerProgress || last.dangerLevel !== state.dangerLevel || last.graceHits !== state.graceHits) {
      published.push({ dangerLevel: state.dangerLevel, dangerProgress: state.dangerProgress, graceHits: state.graceHits });
    }
    return state;
  }, { initialProps: props });
  let current = props;
  const start = Date.now();
  const at = (ms: number) => act(() => { vi.advanceTimersByTime(ms - (Date.now() - start)); });
  const set = (change: Partial<DangerOptions>) => { current = { ...current, ...change }; hook.rerender(current); };
  const reset = () => act(() => hook.result.current.reset());
  return { ...hook, at, set, reset, published, state: () => hook.result.current };
}

test('the ramp keeps its length', () => {
  expect(DANGER_RAMP_SECONDS).toBe(12);
});

describe('"pressure" with grace 10 and no update', () => {
  test('one hit at the tenth tick and nothing before', () => {
    const { at, state } = mount();
    at(9999);
    expect(state().graceHits).toBe(0);
    at(10000);
    expect(state().graceHits).toBe(1);
    at(60000);
    expect(state().graceHits).toBe(1);
  });

  test.each([[1, 14.2], [2, 17.2], [3, 19.6], [4, 22]])('level %i is reached at %d s', (level, seconds) => {
    const { at, state } = mount();
    at(seconds * 1000 - 20);
    expect(state().dangerLevel).toBe(level - 1);
    at(seconds * 1000 + 20);
    expect(state().dangerLevel).toBe(level);
  });

  test('at exactly 19.6 s the formula still gives level 2; level 3 comes a millisecond later', () => {
    // The stated figure (level 3 at 19.6 s, 9.6 s into the ramp) and the formula part by floating
    // point: 9.6 / 12 is 0.7999999999999999, below the 0.8 step. The formula is what is kept.
    expect(9.6 / 12).toBeLessThan(0.8);
    expect(dangerLevelOf(rampProgress(9600, 0))).toBe(2);
    expect(dangerLevelOf(rampProgress(9601, 0))).toBe(3);
  });

  test('the ramp starts at 10 s, ends on exactly 1 at level 4 and stays there', () => {
    const { at, state, published } = mount();
    at(10000);
    expect(state().dangerProgress).toBe(0);
    at(10500);
    expect(state().dangerProgress).toBeGreaterThan(0);
    at(40000);
    expect(state()).toMatchObject({ dangerProgress: 1, dangerLevel: 4 });
    const ramp = published.filter((s) => s.dangerProgress > 0);
    ramp.slice(1).forEach((s, i) => {
      const before = ramp[i];
      expect(s.dangerProgress - before.dangerProgress >= 0.01 || s.dangerLevel !== before.dangerLevel).toBe(true);
    });
    expect(ramp[ramp.length - 1]).toEqual({ dangerLevel: 4, dangerProgress: 1, graceHits: 1 });
  });
});

test.each([[5000], [12000], [16000], [30000]])('a reset at %i ms clears the danger at once and a full grace period runs again', (ms) => {
  const { at, reset, state } = mount();
  at(ms);
  const hits = state().graceHits;
  reset();
  expect(state()).toMatchObject({ dangerProgress: 0, dangerLevel: 0, graceHits: hits });
  at(ms + 9999);
  expect(state()).toMatchObject({ graceHits: hits, dangerProgress: 0 });
  at(ms + 10000);
  expect(state().graceHits).toBe(hits + 1);
  at(ms + 10500);
  expect(state().dangerProgress).toBeGreaterThan(0);
});

describe('a grace period changed within a stretch', () => {
  test('raised to 15 at count 12, after the hit: a second hit at count 15', () => {
    const { at, set, state } = mount();
    at(12500);
    expect(state().graceHits).toBe(1);
    set({ gracePeriod: 15 });
    at(14999);
    expect(state().graceHits).toBe(1);
    at(15000);
    expect(state().graceHits).toBe(2);
    at(60000);
    expect(state().graceHits).toBe(2);
  });

  test('lowered to 8 at count 9: no hit in that stretch', () => {
    const { at, set, state } = mount();
    at(9500);
    set({ gracePeriod: 8 });
    at(60000);
    expect(state().graceHits).toBe(0);
  });

  test('a pending arming keeps the delay it started with', () => {
    const { at, set, state } = mount();
    at(5000);
    set({ gracePeriod: 15 });
    at(10500);
    expect(state().dangerProgress).toBeGreaterThan(0);
    expect(state().graceHits).toBe(0);
  });
});

test('grace 7.5: the hit comes at the eighth tick, the ramp at 7.5 s', () => {
  const { at, state } = mount({ gracePeriod: 7.5 });
  at(7490);
  expect(state()).toMatchObject({ graceHits: 0, dangerProgress: 0 });
  at(7700);
  expect(state().dangerProgress).toBeGreaterThan(0);
  at(7999);
  expect(state().graceHits).toBe(0);
  at(8000);
  expect(state().graceHits).toBe(1);
});

test.each([[0], [-3]])('grace %d: never a hit or a deletion, and the ramp starts at once', (gracePeriod) => {
  const onKamikazeDelete = vi.fn();
  const pressure = mount({ gracePeriod });
  pressure.at(200);
  expect(pressure.state().dangerProgress).toBeGreaterThan(0);
  pressure.at(60000);
  expect(pressure.state()).toMatchObject({ graceHits: 0, dangerProgress: 1 });
  pressure.unmount();
  const kamikaze = mount({ gracePeriod, mode: 'kamikaze', onKamikazeDelete });
  kamikaze.at(120000);
  expect(onKamikazeDelete).not.toHaveBeenCalled();
});

describe('"kamikaze"', () => {
  test('with words: one deletion per grace period, each starting a new stretch; no danger ever', () => {
    let reset = () => {};
    // The bomb deletes after a short flash; the deletion comes back as an editor update.
    const onKamikazeDelete = vi.fn(() => { setTimeout(() => reset(), 300); });
    const engine = mount({ mode: 'kamikaze', onKamikazeDelete });
    reset = engine.result.current.reset;
    engine.at(10000);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(1);
    engine.at(20299);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(1);
    engine.at(20300);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(2);
    engine.at(30600);
    expect(engine.state().graceHits).toBe(3);
    expect(engine.published.every((s) => s.dangerProgress === 0)).toBe(true);
  });

  test('with no word left: one hit, nothing deleted, no further hit until the next update', () => {
    const onKamikazeDelete = vi.fn();
    const { at, reset, state } = mount({ mode: 'kamikaze', onKamikazeDelete });
    at(60000);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(1);
    expect(state().graceHits).toBe(1);
    reset();
    at(70000);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(2);
  });

  test('a bomb that deletes synchronously does not leave a second tick chain behind', () => {
    let reset = () => {};
    const onKamikazeDelete = vi.fn(() => reset());
    const engine = mount({ mode: 'kamikaze', onKamikazeDelete });
    reset = engine.result.current.reset;
    engine.at(19999);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(1);
    engine.at(20000);
    expect(onKamikazeDelete).toHaveBeenCalledTimes(2);
  });

  test('the newest bomb callback is the one called', () => {
    const first = vi.fn();
    const second = vi.fn();
    const { at, set } = mount({ mode: 'kamikaze', onKamikazeDelete: first });
    at(5000);
    set({ onKamikazeDelete: second });
    at(10000);
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([0, 1]);
  });
});

test('"zen" waits for its first update, then counts hits as "pressure" does, with no danger', () => {
  const { at, reset, state, published } = mount({ mode: 'zen' as ModeId });
  at(30000);
  expect(state().graceHits).toBe(0);
  reset();
  at(40000);
  expect(state().graceHits).toBe(1);
  at(90000);
  expect(published.every((s) => s.dangerProgress === 0)).toBe(true);
});

describe('pause', () => {
  test('during the ramp: danger 0 at once, nothing counted while paused, a full grace period after the resume', () => {
    const { at, set, reset, state } = mount();
    at(15000);
    expect(state().dangerProgress).toBeGreaterThan(0);
    set({ paused: true });
    expect(state()).toMatchObject({ dangerProgress: 0, dangerLevel: 0, graceHits: 1 });
    reset(); // the editor's update that the pause itself produces
    at(75000);
    expect(state()).toMatchObject({ dangerProgress: 0, graceHits: 1 });
    set({ paused: false });
    at(84900);
    expect(state()).toMatchObject({ dangerProgress: 0, graceHits: 1 });
    at(85000);
    expect(state().graceHits).toBe(2);
    at(85500);
    expect(state().dangerProgress).toBeGreaterThan(0);
  });

  test('pause and resume within one second: the count starts again at the resume', () => {
    const { at, set, state } = mount();
    at(3500);
    set({ paused: true });
    at(3900);
    set({ paused: false });
    at(13899);
    expect(state().graceHits).toBe(0);
    at(13900);
    expect(state().graceHits).toBe(1);
  });
});

test('reset keeps its identity and no timer outlives the engine', () => {
  const { result, set, at, unmount } = mount();
  const reset = result.current.reset;
  set({ gracePeriod: 12 });
  expect(result.current.reset).toBe(reset);
  at(15000);
  unmount();
  act(() => reset());
  expect(vi.getTimerCount()).toBe(0);
});

test.each([
  [0.3499, 0], [0.35, 1], [0.5999, 1], [0.6, 2], [0.8, 3], [0.9999, 3], [1, 4],
])('progress %d is level %i', (progress, level) => {
  expect(dangerLevelOf(progress)).toBe(level);
});

test('progress 1 is published even within 0.01 of the last publication', () => {
  expect(shouldPublish({ dangerLevel: 3, dangerProgress: 0.995, graceHits: 0 }, 1, 4)).toBe(true);
  expect(shouldPublish({ dangerLevel: 3, dangerProgress: 0.985, graceHits: 0 }, 0.994, 3)).toBe(false);
});
