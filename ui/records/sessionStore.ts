// Ended sessions and their totals: sessions.json and stats.json, written one save at a time.
// An ended session is held as unsaved until it is in sessions.json; each save step takes every
// unsaved session along, so one that could not be stored goes out with the next step that can
// store it (the next save, the page's retry, or the next start). Totals that could not be
// written go out with that retry too.
import { DEFAULT_CONFIG } from '../session/config';
import type { SessionRecord } from '../session/sessionRecord';
import { beforeClosing } from '../storage/closing';
import { insideHost } from '../storage/hostBridge';
import { NotStoredError, readJson, toFileForm, writeText } from '../storage/jsonStore';
import { readCopyQuietly, removeCopyQuietly, writeCopyQuietly } from '../storage/localCopy';
import { SESSIONS_PATH, STATS_BEHIND_KEY, STATS_PATH } from '../storage/paths';
import { isTooLargeError, setAsideFile } from '../storage/fileStore';
import { addRetryTask, retryLater, retrySettled, retryWhenWindowReturns } from '../storage/retry';
import {
  appendToListBytes, forgetAbsorbedCopy, keysOf, listFileForm, readListForSave, readUsableList, setAsideCopy,
  type HeldList, type ListForSave,
} from './sessionList';
import { readStatsForSave, type StatsForSave } from './statsFile';
import { computeStats, DEFAULT_STATS, type Stats } from './streaks';
import { addUnsaved, adoptStoredUnsaved, forgetUnsaved, markSaveFailed, markSaved, sessionKey, unsavedSessions } from './unsavedSessions';

export { DEFAULT_STATS, type Stats } from './streaks';

// Every step waits for all earlier ones, whatever their outcome; the tail itself never rejects.
let sessionWriteQueue: Promise<void> = Promise.resolve();
let held: HeldList | null = null;
let lastSaved: { list: readonly unknown[]; stats: Stats | null } | null = null;
/** stats.json lags behind sessions.json: its totals could not be written. */
let statsBehind = false;

/**
 * A record whose configuration cannot be written (a hand-edited settings member nested too
 * deep for the serialiser) keeps only the configuration's own members: the session itself must
 * never be lost over a setting.
 */
function storable(record: SessionRecord): SessionRecord {
  try {
    JSON.stringify(record);
    return record;
  } catch (error) {
    console.warn('[sessions] the session\'s configuration cannot be stored whole; keeping its known members:', error);
    const config = Object.fromEntries(Object.keys(DEFAULT_CONFIG).map((key) => [key, record.config[key]]));
    return { ...record, config: config as SessionRecord['config'] };
  }
}

function enqueue(): Promise<void> {
  const step = sessionWriteQueue.then(saveStep);
  sessionWriteQueue = step.catch(() => undefined);
  return step;
}

export function saveSession(record: SessionRecord): Promise<void> {
  addUnsaved([storable(record)]);
  return enqueue();
}

function somethingWaits(): boolean {
  return unsavedSessions().length > 0 || statsBehind;
}

function setStatsBehind(behind: boolean): void {
  if (behind === statsBehind) return;
  statsBehind = behind;
  if (behind) writeCopyQuietly(STATS_BEHIND_KEY, '1');
  else removeCopyQuietly(STATS_BEHIND_KEY);
}

addRetryTask({ waiting: somethingWaits, attempt: enqueue });
// A save on its way when the window closes is waited for.
beforeClosing(() => sessionWriteQueue);

/**
 * Takes along whatever an earlier run of the page could not store, and from now on also tries
 * again whenever the window comes back into use. Never rejects.
 */
export function resumeUnsavedSessions(): Promise<void> {
  retryWhenWindowReturns();
  adoptStoredUnsaved();
  if (readCopyQuietly(STATS_BEHIND_KEY).kind === 'text') statsBehind = true;
  if (!somethingWaits()) return Promise.resolve();
  return enqueue().catch((error: unknown) => console.error('[sessions] unsaved sessions not stored yet:', error));
}

/** Settles once every save issued so far has settled; never rejects. */
export function whenSessionSaved(): Promise<void> {
  return sessionWriteQueue;
}

/** The list and totals the last save step wrote, when it wrote them; null otherwise. */
export function lastSavedHistory(): { list: readonly unknown[]; stats: Stats | null } | null {
  return lastSaved;
}

async function saveStep(): Promise<void> {
  lastSaved = null;
  const pending = unsavedSessions();
  if (pending.length === 0 && !statsBehind) return;
  try {
    if (pending.length > 0) await storeList(pending);
    else await catchUpStats();
  } finally {
    // Only now does the summary say these sessions are not saved: while their first step runs,
    // they are merely on their way (as is one that ended while this step ran).
    markSaveFailed(pending);
    if (somethingWaits()) retryLater();
    else retrySettled();
  }
}

/** Totals a save could not write, brought up to date from the list as it stands. */
async function catchUpStats(): Promise<void> {
  const storedStats = readStatsForSave();
  storedStats.catch(() => undefined);
  const stored = await readListForSave(held);
  if (stored.kind === 'blocked') throw new Error(`sessions.json cannot be read now, so the totals wait: ${String(stored.error)}`);
  await recomputeStats(stored.list, storedStats);
}

interface NewList {
  list: readonly unknown[];
  bytes: Uint8Array;
  keys: Set<string>;
}

const encoder = new TextEncoder();

function newList(stored: Extract<ListForSave, { kind: 'list' }>, pending: readonly SessionRecord[]): NewList {
  const base = stored.held?.keys ?? keysOf(stored.list);
  const fresh = pending.filter((record) => !base.has(sessionKey(record)));
  const list = [...stored.list, ...fresh];
  const keys = new Set(base);
  for (const record of fresh) keys.add(sessionKey(record));
  const bytes = stored.held ? appendToListBytes(stored.held.bytes, fresh) : encoder.encode(listFileForm(list));
  return { list, bytes, keys };
}

/** The stored list cannot be built on (too large to write): it goes aside. */
async function startOver(stored: Extract<ListForSave, { kind: 'list' }>, pending: readonly SessionRecord[], why: unknown): Promise<NewList> {
  console.warn('[sessions] the stored list cannot be written back; it is set aside and a new one begun:', why);
  if (stored.from === 'file') await setAsideFile(SESSIONS_PATH);
  else if (stored.from === 'copy') setAsideCopy();
  return newList({ kind: 'list', list: [], from: 'none' }, pending);
}

async function storeList(pending: readonly SessionRecord[]): Promise<void> {
  // The totals are read while the list is: one round trip less for every save. Saves run one
  // at a time, so nothing else writes stats.json between this read and the write below.
  const storedStats = readStatsForSave();
  // A save that stops before the totals leaves this read unheard; its failure is no news then.
  storedStats.catch(() => undefined);
  const stored = await readListForSave(held);
  if (stored.kind === 'blocked') {
    throw new Error(`sessions.json cannot be read now, so it is left as it is; the session waits: ${String(stored.error)}`);
  }
  let next: NewList;
  try {
    next = newList(stored, pending);
  } catch (error) {
    next = await startOver(stored, pending, error);
  }
  held = null;
  let where;
  try {
    where = await writeText(SESSIONS_PATH, next.bytes, () => next.list);
  } catch (error) {
    // Too large for the serialiser, or for the host to take: the list cannot grow any further.
    const tooLarge = error instanceof RangeError || (error instanceof NotStoredError && isTooLargeError(error.fileError));
    if (!tooLarge) throw error;
    next = await startOver(stored, pending, error);
    where = await writeText(SESSIONS_PATH, next.bytes, () => next.list);
  }
  // Inside the host only the file counts: the copy is a second opinion the web view may drop.
  if (where === 'file' || !insideHost()) markSaved(pending);
  if (where === 'file') {
    held = { bytes: next.bytes, list: next.list, keys: next.keys };
    forgetAbsorbedCopy(next.keys);
  }
  lastSaved = { list: next.list, stats: await recomputeStats(next.list, storedStats) };
}

/** The stored list without the entries nested too deep to use (never parsed); the content is not validated. */
export async function getSessions(): Promise<SessionRecord[]> {
  return (await readUsableList()) as SessionRecord[];
}

export async function getStats(): Promise<Stats> {
  return (await readJson<Stats>(STATS_PATH)) ?? { ...DEFAULT_STATS };
}

/** The totals of `list`; null when stats.json is there but cannot be read now (it is left as it is). */
export async function recomputeStats(
  list: readonly unknown[],
  storedStats: Promise<StatsForSave> = readStatsForSave(),
): Promise<Stats | null> {
  const stored = await storedStats;
  if (stored.kind === 'blocked') {
    console.warn('[sessions] stats.json cannot be read now; its totals are brought up to date as soon as it can:', stored.error);
    setStatsBehind(true);
    return null;
  }
  const stats = computeStats(list, stored.value, new Date());
  const where = await writeText(STATS_PATH, toFileForm(stats), () => stats);
  setStatsBehind(where !== 'file' && insideHost());
  return stats;
}

/** For tests: a page that has just loaded. */
export function forgetSessionStore(): void {
  sessionWriteQueue = Promise.resolve();
  held = null;
  lastSaved = null;
  statsBehind = false;
  forgetUnsaved();
}
