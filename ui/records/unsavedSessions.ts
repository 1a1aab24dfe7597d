// Ended sessions that have not reached sessions.json yet. Inside the host the local-storage copy
// alone is no safe place (when the disk is full the web view drops it without a word, and a
// copy of a long list may not fit at all), so these records are held in memory for the life of
// the page, and also in a small local-storage item of their own so that a restart can take them
// along. They go out, merged, with the next save whose read of the file succeeds.
import type { SessionRecord } from '../session/sessionRecord';
import { readCopyQuietly, removeCopyQuietly, writeCopyQuietly } from '../storage/localCopy';
import { UNSAVED_SESSIONS_KEY } from '../storage/paths';

/** A session is identified by its id and start time together: ids alone are not unique. */
export function sessionKey(record: unknown): string {
  if (record === null || typeof record !== 'object') return '';
  const { id, createdAt } = record as { id?: unknown; createdAt?: unknown };
  return `${String(id)}\u0000${String(createdAt)}`;
}

let unsaved: SessionRecord[] = [];
/** Keys of unsaved records that a save step has already tried and failed to store. */
const failed = new Set<string>();
const listeners = new Set<() => void>();

function changed(): void {
  if (unsaved.length === 0) removeCopyQuietly(UNSAVED_SESSIONS_KEY);
  else writeCopyQuietly(UNSAVED_SESSIONS_KEY, JSON.stringify(unsaved));
  for (const listener of listeners) listener();
}

/** The records not yet in sessions.json, oldest first. */
export function unsavedSessions(): readonly SessionRecord[] {
  return unsaved;
}

export function isUnsaved(record: SessionRecord): boolean {
  const key = sessionKey(record);
  return unsaved.some((r) => sessionKey(r) === key);
}

/** Whether a save of this record has failed and it still waits: what the summary says. */
export function saveHasFailed(record: SessionRecord): boolean {
  return failed.has(sessionKey(record)) && isUnsaved(record);
}

/** A save step tried these records: those it left unsaved have failed. */
export function markSaveFailed(records: readonly SessionRecord[]): void {
  const fresh = records.filter(isUnsaved).map(sessionKey).filter((key) => !failed.has(key));
  if (fresh.length === 0) return;
  for (const key of fresh) failed.add(key);
  for (const listener of listeners) listener();
}

export function addUnsaved(records: readonly SessionRecord[]): void {
  const known = new Set(unsaved.map(sessionKey));
  const fresh = records.filter((r) => !known.has(sessionKey(r)));
  if (fresh.length === 0) return;
  unsaved = [...unsaved, ...fresh];
  changed();
}

/** Drops these records: they are in the file now. */
export function markSaved(records: readonly SessionRecord[]): void {
  const saved = new Set(records.map(sessionKey));
  const left = unsaved.filter((r) => !saved.has(sessionKey(r)));
  if (left.length === unsaved.length) return;
  for (const key of saved) failed.delete(key);
  unsaved = left;
  changed();
}

/** Takes in what an earlier run of the page left unsaved. */
export function adoptStoredUnsaved(): void {
  const stored = readCopyQuietly(UNSAVED_SESSIONS_KEY);
  if (stored.kind !== 'text') return;
  try {
    const list: unknown = JSON.parse(stored.text);
    if (Array.isArray(list)) addUnsaved(list.filter((r) => r !== null && typeof r === 'object') as SessionRecord[]);
  } catch {
    // Not a list we wrote: nothing to take along.
  }
}

/** Called after every change of the unsaved list; returns the unsubscribe. */
export function subscribeUnsaved(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** For tests: a page that has just loaded. */
export function forgetUnsaved(): void {
  unsaved = [];
  failed.clear();
  listeners.clear();
}
