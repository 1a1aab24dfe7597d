// Ended sessions and their totals: sessions.json and stats.json, written one save at a time.
import type { SessionRecord } from '../session/sessionRecord';
import { insideHost } from '../storage/hostBridge';
import { readJson, writeJson } from '../storage/jsonStore';
import { forgetAbsorbedCopy, mergeFallbackRecords, readSessionList, SESSIONS_PATH } from './sessionList';
import { readFileCopy, readLocalCopy, setAsideFile, setAsideLocal } from '../storage/storedDocument';
import { computeStats, DEFAULT_STATS, type Stats } from './streaks';

export { DEFAULT_STATS, type Stats } from './streaks';
export { SESSIONS_PATH } from './sessionList';

export const STATS_PATH = 'quillstreak/stats.json';

// Every step waits for all earlier ones, whatever their outcome; the tail itself never rejects.
let sessionWriteQueue: Promise<void> = Promise.resolve();

export function saveSession(record: SessionRecord): Promise<void> {
  const step = sessionWriteQueue.then(() => saveStep(record));
  sessionWriteQueue = step.catch(() => undefined);
  return step;
}

/** Settles once every save issued so far has settled; never rejects. */
export function whenSessionSaved(): Promise<void> {
  return sessionWriteQueue;
}

// Records not yet in sessions.json: kept for the life of the page and written with the next
// save. Inside the host the local-storage copy alone is no safe place: when the disk is full the
// web view drops it without a word, and a failed step reaches no copy at all. (In a plain
// browser local storage is the only store there is.)
let notInFile: SessionRecord[] = [];

async function saveStep(record: SessionRecord): Promise<void> {
  const pending = mergeFallbackRecords(notInFile, [record]);
  let list: SessionRecord[];
  try {
    const stored = await readSessionList(true);
    list = mergeFallbackRecords(stored.list, pending);
    const where = await writeJson(SESSIONS_PATH, list);
    notInFile = where === 'local' && insideHost() ? pending : [];
    if (where === 'file') forgetAbsorbedCopy(stored.absorbedCopy);
  } catch (error) {
    notInFile = pending;
    throw error;
  }
  await recomputeStats(list);
}

export async function getSessions(): Promise<SessionRecord[]> {
  return (await readSessionList(false)).list;
}

export async function getStats(): Promise<Stats> {
  return (await readJson<Stats>(STATS_PATH)) ?? { ...DEFAULT_STATS };
}

/** stats.json as the save sees it: an unparsable file or copy is set aside and reads as none. */
async function readStatsForSave(): Promise<unknown> {
  const file = await readFileCopy(STATS_PATH);
  if (file.kind === 'value') return file.value;
  if (file.kind === 'unparsable') await setAsideFile(STATS_PATH, file.text);
  const local = readLocalCopy(STATS_PATH);
  if (local.kind === 'value') return local.value;
  if (local.kind === 'unparsable') setAsideLocal(STATS_PATH, local.text);
  return null;
}

export async function recomputeStats(list: readonly SessionRecord[]): Promise<Stats> {
  const now = new Date();
  const stats = computeStats(list, await readStatsForSave(), now);
  await writeJson(STATS_PATH, stats);
  return stats;
}
