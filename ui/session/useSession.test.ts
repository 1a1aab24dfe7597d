import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DEFAULT_CONFIG, type ModeId, type SessionConfig } from './config';
import { countText } from './format';
import { useSession, wordPercent, type SessionOptions } from './useSession';

const EMPTY_DOC = '<p></p>';
const words = (n: number) => Array.from({ length: n }, (_, i) => `w${i}`).join(' ');

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date('2024-05-01T08:00:00.000Z'));
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function mount(config: Partial<SessionConfig> = {}, options: Partial<SessionOptions> = {}) {
  let props: SessionOptions = {
    config: { ...DEFAULT_CONFIG, autoSave: false, timeLimit: 1, wordGoal: 5, ...config },
    sessionId: '2024-05-01_abcde',
    getContent: () => EMPTY_DOC,
    onGoalReached: vi.fn(),
    onDefeat: vi.fn(),
    onTimeUp: vi.fn(),
    onEnd: vi.fn(),
    ...options,
  };
  const hook = renderHook((p: SessionOptions) => useSession(p), { initialProps: props });
  const update = (text: string) => act(() => hook.result.current.handleEditorUpdate(countText(text)));
  const advance = (ms: number) => act(() => { vi.advanceTimersByTime(ms); });
  const set = (change: Partial<SessionOptions>) => { props = { ...props, ...change }; hook.rerender(props); };
  const toggle = () => act(() => hook.result.current.togglePause());
  const end = () => act(() => hook.result.current.endSession({ type: 'click' }));
  const ended = () => (props.onEnd as ReturnType<typeof vi.fn>).mock.calls.map(([record]) => record);
  update(''); // the screen's opening update
  return { ...hook, props: () => props, update, advance, set, toggle, end, ended };
}

describe('decisions', () => {
  test('a goal reached before the limit: neither defeat nor time-up at expiry', () => {
    const s = mount();
    s.update(words(5));
    expect(s.props().onGoalReached).toHaveBeenCalledTimes(1);
    expect(s.result.current.goalReached).toBe(true);
    s.advance(120_000);
    expect(s.props().onDefeat).not.toHaveBeenCalled();
    expect(s.props().onTimeUp).not.toHaveBeenCalled();
  });

  test.each<[ModeId, 'onDefeat' | 'onTimeUp']>([
    ['pressure', 'onDefeat'], ['kamikaze', 'onDefeat'], ['zen', 'onTimeUp'],
  ])('"%s": time out without the goal calls %s once; writing on to the goal still counts', (mode, expected) => {
    const s = mount({ mode });
    s.advance(59_000);
    expect(s.props()[expected]).not.toHaveBeenCalled();
    s.advance(1000);
    s.advance(120_000);
    expect(s.props()[expected]).toHaveBeenCalledTimes(1);
    expect(s.props()[expected === 'onDefeat' ? 'onTimeUp' : 'onDefeat']).not.toHaveBeenCalled();
    s.update(words(6));
    expect(s.props().onGoalReached).toHaveBeenCalledTimes(1);
    expect(s.result.current.elapsed).toBe(180);
  });

  test('deleting below the goal keeps it reached; a later expiry decides nothing', () => {
    const s = mount();
    s.update(words(2));
    expect(s.props().onGoalReached).not.toHaveBeenCalled();
    s.update(words(8)); // a paste across the goal
    s.update(words(1));
    s.update(words(9));
    expect(s.props().onGoalReached).toHaveBeenCalledTimes(1);
    expect(s.result.current.goalReached).toBe(true);
    s.advance(60_000);
    expect(s.props().onDefeat).not.toHaveBeenCalled();
  });

  test('the newest callbacks are the ones called', () => {
    const s = mount();
    const onDefeat = vi.fn();
    s.set({ onDefeat });
    s.advance(60_000);
    expect(onDefeat).toHaveBeenCalledTimes(1);
  });

  test('a goal of 0 is reached at the opening update', () => {
    const s = mount({ wordGoal: 0 });
    expect(s.props().onGoalReached).toHaveBeenCalledTimes(1);
    expect(s.result.current.wordPct).toBe(100);
  });
});

describe('pause', () => {
  test('with allowPause false nothing changes', () => {
    const s = mount({ allowPause: false });
    s.toggle();
    expect(s.result.current.paused).toBe(false);
    s.end();
    expect(s.ended()[0].pauseCount).toBe(0);
  });

  test('three pauses, ended while paused: three counted, no paused time in the duration', () => {
    const s = mount();
    s.advance(5000);
    for (const run of [5000, 3000]) {
      s.toggle();
      s.advance(10_000);
      s.toggle();
      s.advance(run);
    }
    s.toggle();
    expect(s.result.current.paused).toBe(true);
    s.advance(30_000);
    s.end();
    expect(s.ended()[0]).toMatchObject({ pauseCount: 3, durationSec: 13 });
  });

  test('a pause clears the danger at once', () => {
    const s = mount();
    s.advance(15_000);
    expect(s.result.current.dangerProgress).toBeGreaterThan(0);
    s.toggle();
    expect(s.result.current.dangerProgress).toBe(0);
  });
});

describe('end', () => {
  test('twice: one record, one onEnd; the record is built from the latest render', () => {
    const s = mount({ gracePeriod: 10, sessionTitle: 'Morning pages' });
    s.update('one two three');
    s.advance(95_000);
    s.update(words(40));
    const config = { ...s.props().config, gracePeriod: 14 };
    s.set({ config, getContent: () => '<p>forty words</p>' });
    s.end();
    s.end();
    expect(s.ended()).toHaveLength(1);
    const record = s.ended()[0];
    expect(Object.keys(record)).toEqual([
      'id', 'userId', 'createdAt', 'config', 'durationSec', 'wordCount', 'charCount', 'avgWpm', 'bestWpm',
      'pauseCount', 'graceHits', 'paceSamples', 'text',
    ]);
    expect(record).toMatchObject({
      id: '2024-05-01_abcde', userId: null, createdAt: '2024-05-01T08:00:00.000Z', config,
      durationSec: 95, wordCount: 40, charCount: words(40).length, avgWpm: 25, pauseCount: 0,
      graceHits: 1, text: '<p>forty words</p>',
    });
    expect(record.config.gracePeriod).toBe(14);
    expect(JSON.parse(JSON.stringify(record))).toEqual(record);
  });

  test('a text that could not be read leaves the session open for the next end', () => {
    const s = mount({}, { getContent: () => { throw new TypeError('no editor'); } });
    expect(() => s.end()).toThrow('no editor');
    expect(s.ended()).toEqual([]);
    s.set({ getContent: () => '<p>kept</p>' });
    s.end();
    expect(s.ended().map((record) => record.text)).toEqual(['<p>kept</p>']);
  });

  test('idle after the last word: the average is the one computed at that word', () => {
    const s = mount();
    s.advance(60_000);
    s.update(words(30));
    s.advance(300_000);
    s.end();
    expect(s.ended()[0]).toMatchObject({ avgWpm: 30, durationSec: 360 });
  });

  test('a session with nothing typed', () => {
    const s = mount({ mode: 'zen' });
    s.advance(12_000);
    s.end();
    expect(s.ended()[0]).toMatchObject({
      wordCount: 0, charCount: 0, avgWpm: 0, bestWpm: 0, graceHits: 1, durationSec: 12,
      paceSamples: [{ label: "0\u20135'", wpm: 0 }], text: EMPTY_DOC,
    });
  });
});

describe('the kamikaze trigger slot', () => {
  test('is the same slot at every render and the engine calls whatever it holds', () => {
    const s = mount({ mode: 'kamikaze', wordGoal: 500 });
    const slot = s.result.current.onKamikazeRef;
    const first = vi.fn();
    slot.current = first;
    s.advance(10_000);
    expect(first).toHaveBeenCalledTimes(1);
    expect(s.result.current.onKamikazeRef).toBe(slot);
    const second = vi.fn();
    slot.current = second;
    s.update('one word less');
    s.advance(10_000);
    expect([first.mock.calls.length, second.mock.calls.length]).toEqual([1, 1]);
  });

  test('an empty slot does nothing and the hit still counts', () => {
    const s = mount({ mode: 'kamikaze' });
    s.advance(10_000);
    s.end();
    expect(s.ended()[0].graceHits).toBe(1);
  });
});

test.each([[0, 500, 0], [250, 500, 50], [3, 400, 1], [2, 400, 1], [900, 500, 100], [0, 0, 100]])(
  'wordPercent(%i, %i) is %i', (count, goal, pct) => {
    expect(wordPercent(count, goal)).toBe(pct);
  });
