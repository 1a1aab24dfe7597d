// The writing statistics as one pure step: each editor update turns the previous memory and the
// new text into the next memory. Nothing here looks at the clock; `now` is the counted time.
import type { TextCount } from './format';
import { roundHalfUp } from './rounding';
import type { PaceSample } from './sessionRecord';

export const BUCKET_SECONDS = 300;
export const SAMPLE_MIN_GAP_SECONDS = 5;

export interface WordStats {
  words: number;
  chars: number;
  avgWpm: number;
  bestWpm: number;
  currentWpm: number;
  paceSamples: PaceSample[];
}

export interface PaceBucket {
  startWords: number;
  /** Words gained inside the window; negative after deletions. */
  words: number;
}

export interface WordStatsMemory {
  published: WordStats;
  lastSample: { words: number; time: number };
  buckets: PaceBucket[];
}

/** Shared by every new session and never mutated: each step builds new objects. */
export const INITIAL_MEMORY: WordStatsMemory = {
  published: { words: 0, chars: 0, avgWpm: 0, bestWpm: 0, currentWpm: 0, paceSamples: [] },
  lastSample: { words: 0, time: 0 },
  buckets: [],
};

/** Minutes are never folded into hours: bucket 12 is 60–65'. */
export function paceLabel(index: number): string {
  return `${5 * index}\u2013${5 * (index + 1)}'`;
}

export function bucketWpm(words: number): number {
  return words > 0 ? roundHalfUp(words / 5) : 0;
}

/** `text`: the counts of the editor's plain text after the change. */
export function nextWordStats(memory: WordStatsMemory, text: TextCount, now: number): WordStatsMemory {
  const { words, chars } = text;
  const gap = now - memory.lastSample.time;

  let currentWpm = memory.published.currentWpm;
  let lastSample = memory.lastSample;
  if (gap >= SAMPLE_MIN_GAP_SECONDS) {
    const delta = words - lastSample.words;
    currentWpm = delta > 0 ? roundHalfUp((delta / gap) * 60) : 0;
    lastSample = { words, time: now };
  }

  const minutes = now / 60;
  const avgWpm = minutes > 0 ? roundHalfUp(words / minutes) : 0;
  const bestWpm = Math.max(memory.published.bestWpm, currentWpm);

  const index = Math.floor(now / BUCKET_SECONDS);
  const buckets = memory.buckets.slice();
  // A bucket opens at the count after this update's change, so the words of the opening update
  // belong to no bucket.
  while (buckets.length <= index) buckets.push({ startWords: words, words: 0 });
  buckets[index] = { startWords: buckets[index].startWords, words: words - buckets[index].startWords };

  const paceSamples = buckets.map((bucket, i) => ({ label: paceLabel(i), wpm: bucketWpm(bucket.words) }));
  return { published: { words, chars, avgWpm, bestWpm, currentWpm, paceSamples }, lastSample, buckets };
}
