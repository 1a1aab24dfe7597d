// A complete ended-session record for tests; each test overrides what it is about.
import { DEFAULT_CONFIG } from '../session/config';
import type { SessionRecord } from '../session/sessionRecord';

export function endedSession(overrides: Partial<SessionRecord> = {}): SessionRecord {
  return {
    id: '2024-05-01_k3f9q',
    userId: null,
    createdAt: new Date(2024, 4, 1, 10, 0).toISOString(),
    config: { ...DEFAULT_CONFIG },
    durationSec: 1500,
    wordCount: 1234,
    charCount: 6789,
    avgWpm: 49,
    bestWpm: 71,
    pauseCount: 2,
    graceHits: 3,
    paceSamples: [{ label: '0m', wpm: 10 }, { label: '5m', wpm: 20 }, { label: '10m', wpm: 5 }],
    text: '<h1>Plan</h1><p>One <strong>two</strong></p>',
    ...overrides,
  };
}
