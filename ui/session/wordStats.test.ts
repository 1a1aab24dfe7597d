import { act, renderHook } from '@testing-library/react';
import { describe, expect, test } from 'vitest';
import { countText } from './format';
import { bucketWpm, INITIAL_MEMORY, nextWordStats, paceLabel, type WordStatsMemory } from './wordStats';
import { useWordStats } from './useWordStats';

const words = (n: number) => countText(Array.from({ length: n }, (_, i) => `w${i}`).join(' '));

/** Feeds (elapsed, word count) pairs through the step, starting from a fresh session. */
function run(updates: Array<[number, number]>, from: WordStatsMemory = INITIAL_MEMORY): WordStatsMemory {
  return updates.reduce((memory, [now, n]) => nextWordStats(memory, words(n), now), from);
}

describe('worked figures', () => {
  test('40 words at 95 s average 25 wpm', () => {
    expect(run([[0, 0], [95, 40]]).published.avgWpm).toBe(25);
  });

  test('from a sample of 12 words at 30 s, 30 words at 42 s run at 90 wpm', () => {
    const memory = { ...INITIAL_MEMORY, lastSample: { words: 12, time: 30 } };
    const next = nextWordStats(memory, words(30), 42);
    expect(next.published.currentWpm).toBe(90);
    expect(next.published.bestWpm).toBe(90);
    expect(next.lastSample).toEqual({ words: 30, time: 42 });
  });

  test.each([[37, 7], [12, 2], [13, 3], [0, 0], [-4, 0]])('a bucket of %i words gives %i wpm', (n, wpm) => {
    expect(bucketWpm(n)).toBe(wpm);
  });

  test.each([[0, "0\u20135'"], [1, "5\u201310'"], [12, "60\u201365'"]])('bucket %i is labelled %s', (i, label) => {
    expect(paceLabel(i)).toBe(label);
  });
});

test('the opening update publishes zeros and the bucket-0 sample', () => {
  expect(nextWordStats(INITIAL_MEMORY, countText(''), 0).published).toEqual({
    words: 0, chars: 0, avgWpm: 0, bestWpm: 0, currentWpm: 0, paceSamples: [{ label: "0\u20135'", wpm: 0 }],
  });
});

test('characters are UTF-16 code units, separators included', () => {
  expect(nextWordStats(INITIAL_MEMORY, countText('a\u{1F600}\n\nb'), 0).published.chars).toBe(6);
});

test('no sample is taken within 5 s of the last one; the first update at 5 s takes it', () => {
  const early = run([[0, 0], [5, 10], [6, 11], [9, 30]]);
  expect(early.published.currentWpm).toBe(120);
  expect(early.lastSample).toEqual({ words: 10, time: 5 });
  expect(run([[0, 0], [5, 10], [10, 30]]).published.currentWpm).toBe(240);
});

test('an update 5 s after a sample with no new words drops the rate to 0 and keeps the best', () => {
  const memory = run([[0, 0], [10, 20], [20, 15]]);
  expect(memory.published.currentWpm).toBe(0);
  expect(memory.published.bestWpm).toBe(120);
});

describe('buckets', () => {
  test('an update at 320 after one at 280 opens bucket 1 from its own count', () => {
    const memory = run([[0, 0], [280, 50], [320, 60]]);
    expect(memory.buckets).toEqual([{ startWords: 0, words: 50 }, { startWords: 60, words: 0 }]);
    expect(memory.published.paceSamples).toEqual([{ label: "0\u20135'", wpm: 10 }, { label: "5\u201310'", wpm: 0 }]);
  });

  test('an update at 900 after one at 200 opens buckets 1, 2 and 3 at once', () => {
    const memory = run([[0, 0], [200, 40], [900, 90]]);
    expect(memory.published.paceSamples.map((s) => s.wpm)).toEqual([8, 0, 0, 0]);
    expect(memory.buckets.slice(1).map((b) => b.startWords)).toEqual([90, 90, 90]);
  });

  test('words deleted below the start of a bucket give it 0, never a negative rate', () => {
    const memory = run([[0, 0], [310, 30], [400, 10]]);
    expect(memory.buckets[1]).toEqual({ startWords: 30, words: -20 });
    expect(memory.published.paceSamples[1].wpm).toBe(0);
  });

  test('the step never changes the memory it was given', () => {
    const before = run([[0, 0], [100, 10]]);
    const copy = structuredClone(before);
    nextWordStats(before, words(30), 400);
    expect(before).toEqual(copy);
  });
});

test('the hook reads the elapsed time of the latest render, and two updates before a render build on each other', () => {
  const { result, rerender } = renderHook(({ elapsed }) => useWordStats(elapsed), { initialProps: { elapsed: 0 } });
  act(() => result.current.update(countText('')));
  rerender({ elapsed: 60 });
  act(() => {
    result.current.update(words(30));
    result.current.update(words(40));
  });
  expect(result.current).toMatchObject({ words: 40, avgWpm: 40, currentWpm: 30, bestWpm: 30 });
});
