// Session records for the store's tests, dated in local time.
import type { SessionRecord } from '../session/sessionRecord';
import { DEFAULT_CONFIG } from '../session/config';

/** Month is 1-based here. */
export function local(year: number, month: number, day: number, hour = 12, minute = 0): Date {
  return new Date(year, month - 1, day, hour, minute);
}

let serial = 0;

export function sessionAt(start: Date, wordCount = 100, id = `${start.toISOString().slice(0, 10)}_t${serial++}`): SessionRecord {
  return {
    id,
    userId: null,
    createdAt: start.toISOString(),
    config: { ...DEFAULT_CONFIG },
    durationSec: 600,
    wordCount,
    charCount: wordCount * 6,
    avgWpm: 10,
    bestWpm: 20,
    pauseCount: 0,
    graceHits: 0,
    paceSamples: [{ label: "0\u20135'", wpm: 10 }],
    text: '<p>text</p>',
  };
}
