// The record of one ended session, as it is stored in sessions.json.
import { DEFAULT_CONFIG, type SessionConfig } from './config';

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

const KNOWN_MEMBERS = Object.keys(DEFAULT_CONFIG);
const KNOWN_PLACE = new Map(KNOWN_MEMBERS.map((member, place) => [member, place]));

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The configuration of a list entry that is a record with one; undefined for anything else. */
function configOf(entry: unknown): Record<string, unknown> | undefined {
  return isPlainObject(entry) && isPlainObject(entry.config) ? entry.config : undefined;
}

/** The stored order of a configuration's members: the thirteen known ones in their order, then the others. */
function storedConfigOrder(config: Record<string, unknown>): string[] {
  const own = Object.keys(config);
  const present = new Set(own);
  return [...KNOWN_MEMBERS.filter((member) => present.has(member)), ...own.filter((member) => !KNOWN_PLACE.has(member))];
}

/** Whether the entry's own member order is already the stored one (nearly always). */
function inStoredOrder(entry: unknown): boolean {
  const config = configOf(entry);
  if (!config) return true;
  let place = -1;
  let extras = false;
  for (const member of Object.keys(config)) {
    const known = KNOWN_PLACE.get(member);
    if (known === undefined) extras = true;
    else if (extras || known < place) return false;
    else place = known;
  }
  return true;
}

/** An object's file form from its members' own file forms (undefined ones are left out, as JSON.stringify does). */
function objectText(members: readonly (readonly [string, string | undefined])[]): string {
  const lines: string[] = [];
  for (const [name, text] of members) {
    if (text !== undefined) lines.push(`  ${JSON.stringify(name)}: ${text.replace(/\n/g, '\n  ')}`);
  }
  return lines.length === 0 ? '{}' : `{\n${lines.join(',\n')}\n}`;
}

function fileForm(value: unknown): string | undefined {
  return JSON.stringify(value, null, 2) as string | undefined;
}

/**
 * A list entry in the file form of sessions.json (two-space indentation, laid out as
 * JSON.stringify lays it out), with a record's configuration in stored order: the engine puts
 * members with integer-like names ("7") before all others, so an extra setting of such a name
 * would otherwise come before the thirteen known ones. Anything else is JSON.stringify's.
 */
export function recordFileForm(entry: unknown): string {
  if (inStoredOrder(entry)) return fileForm(entry) ?? 'null';
  const record = entry as Record<string, unknown>;
  const config = record.config as Record<string, unknown>;
  const configText = objectText(storedConfigOrder(config).map((member) => [member, fileForm(config[member])]));
  return objectText(Object.keys(record).map((member) => [member, member === 'config' ? configText : fileForm(record[member])]));
}

/** Whether every entry's file form is JSON.stringify's own, so that a whole list may be written in one call. */
export function allInStoredOrder(list: readonly unknown[]): boolean {
  return list.every(inStoredOrder);
}
