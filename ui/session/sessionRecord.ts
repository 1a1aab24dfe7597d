// The record of one ended session, as it is stored in sessions.json.
import type { SessionConfig } from './config';

export interface PaceSample {
  label: string;
  wpm: number;
}

/** Key order is the stored order. */
export interface SessionRecord {
  id: string;
  userId: null;
  createdAt: string;
  config: SessionConfig;
  durationSec: number;
  wordCount: number;
  charCount: number;
  avgWpm: number;
  bestWpm: number;
  pauseCount: number;
  graceHits: number;
  paceSamples: PaceSample[];
  text: string;
}

/** The UTC date, an underscore and up to five base-36 digits of one random fraction. */
export function newSessionId(now: Date = new Date(), random: number = Math.random()): string {
  return `${now.toISOString().slice(0, 10)}_${random.toString(36).slice(2, 7)}`;
}

export interface RecordSource {
  sessionId: string;
  startedAt: number;
  config: SessionConfig;
  elapsed: number;
  words: number;
  chars: number;
  avgWpm: number;
  bestWpm: number;
  paceSamples: PaceSample[];
  pauseCount: number;
  graceHits: number;
  text: string;
}

/** Literal order below is the stored key order. */
export function buildSessionRecord(source: RecordSource): SessionRecord {
  return {
    id: source.sessionId,
    userId: null,
    createdAt: new Date(source.startedAt).toISOString(),
    config: source.config,
    durationSec: source.elapsed,
    wordCount: source.words,
    charCount: source.chars,
    avgWpm: source.avgWpm,
    bestWpm: source.bestWpm,
    pauseCount: source.pauseCount,
    graceHits: source.graceHits,
    paceSamples: source.paceSamples,
    text: source.text,
  };
}
