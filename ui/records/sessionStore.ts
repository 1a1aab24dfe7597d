// Ended sessions and their totals: sessions.json and stats.json, written one save at a time.
import type { SessionRecord } from '../session/sessionRecord';
import { readJson, writeJson } from '../shell/jsonStore';
import { forgetAbsorbedCopy, readSessionList, SESSIONS_PATH } from './sessionList';
import { readFileCopy, readLocalCopy, setAsideFile, setAsideLocal } from './storedDocument';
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

async function saveStep(record: SessionRecord): Promise<void> {
  const stored = await readSessionList(true);
  const list = [...stored.list, record];
  await writeJson(SESSIONS_PATH, list);
  forgetAbsorbedCopy(stored.absorbedCopy);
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
