// stats.json as a save sees it: the stored longest streak is carried over, so a file that is
// there but cannot be read now is left as it is (the next save brings it up to date), and one
// that cannot be parsed is set aside by the host before the new totals replace it.
import { decodeFile, readFile, setAsideFile } from '../storage/fileStore';
import { copyIsNewer, readCopy, removeCopyQuietly, writeCopyQuietly } from '../storage/localCopy';
import { asidePath, STATS_PATH } from '../storage/paths';

export type StatsForSave = { kind: 'stored'; value: unknown } | { kind: 'blocked'; error: unknown };

function copiedStats(now = new Date()): unknown {
  let copy;
  try {
    copy = readCopy(STATS_PATH);
  } catch {
    return null;
  }
  if (copy.kind === 'missing') return null;
  try {
    return JSON.parse(copy.text);
  } catch {
    if (writeCopyQuietly(asidePath(STATS_PATH, now), copy.text)) removeCopyQuietly(STATS_PATH);
    return null;
  }
}

export async function readStatsForSave(): Promise<StatsForSave> {
  // A fallback copy written after the file's last write holds the latest totals.
  if (copyIsNewer(STATS_PATH)) {
    const newer = copiedStats();
    if (newer !== null) return { kind: 'stored', value: newer };
  }
  const file = await readFile(STATS_PATH);
  if (file.kind === 'missing') return { kind: 'stored', value: copiedStats() };
  if (file.kind === 'failed' && !file.tooLarge) return { kind: 'blocked', error: file.error };
  if (file.kind === 'read') {
    try {
      return { kind: 'stored', value: JSON.parse(await decodeFile(file.bytes)) };
    } catch {
      // Falls through: set aside below.
    }
  }
  try {
    await setAsideFile(STATS_PATH);
  } catch (error) {
    return { kind: 'blocked', error };
  }
  return { kind: 'stored', value: copiedStats() };
}
