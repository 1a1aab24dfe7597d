// Reading sessions.json so that nothing stored is lost by the next write: an unreadable file is
// set aside first, and records that reached only the local-storage copy (a file write that
// failed) are brought back into the list.
import type { SessionRecord } from '../session/sessionRecord';
import { readFileCopy, readLocalCopy, readLocalCopyQuietly, setAsideFile, setAsideLocal, type StoredCopy } from '../storage/storedDocument';

export const SESSIONS_PATH = 'quillstreak/sessions.json';

export interface StoredList {
  list: SessionRecord[];
  /** The local-storage copy whose records are all in `list`, or null. */
  absorbedCopy: string | null;
}

function idOf(record: unknown): unknown {
  return record !== null && typeof record === 'object' ? (record as { id?: unknown }).id : undefined;
}

/**
 * The copy's records that the file lacks, by id, follow the file's own: they were saved after
 * the file's last successful write, so save order is kept.
 */
export function mergeFallbackRecords<T>(fileList: readonly T[], fallbackList: readonly T[]): T[] {
  const present = new Set(fileList.map(idOf));
  return [...fileList, ...fallbackList.filter((record) => !present.has(idOf(record)))];
}

function withFallbackRecords(fileList: SessionRecord[], local: StoredCopy): StoredList {
  if (local.kind === 'value' && Array.isArray(local.value)) {
    return { list: mergeFallbackRecords(fileList, local.value as SessionRecord[]), absorbedCopy: local.text };
  }
  return { list: fileList, absorbedCopy: null };
}

/**
 * `forSave` sets aside what the coming write would destroy. Without it this only reads, and a
 * local copy that cannot be parsed, with no usable file, fails the read as readJson would.
 */
export async function readSessionList(forSave: boolean): Promise<StoredList> {
  const file = await readFileCopy(SESSIONS_PATH);
  if (file.kind === 'value' && (file.value === null || Array.isArray(file.value))) {
    // The copy is only a second opinion here, so a local storage that cannot be used is no failure.
    return withFallbackRecords((file.value ?? []) as SessionRecord[], readLocalCopyQuietly(SESSIONS_PATH));
  }
  if (forSave && file.kind !== 'missing') await setAsideFile(SESSIONS_PATH, file.text);

  // No usable file: the local copy is the stored list.
  const local = readLocalCopy(SESSIONS_PATH);
  if (local.kind === 'missing' || (local.kind === 'value' && local.value === null)) return { list: [], absorbedCopy: null };
  if (local.kind === 'value' && Array.isArray(local.value)) return withFallbackRecords([], local);
  if (!forSave) {
    if (local.kind === 'unparsable') throw new SyntaxError(`${SESSIONS_PATH}: the local copy is not valid JSON`);
    return { list: [], absorbedCopy: null };
  }
  setAsideLocal(SESSIONS_PATH, local.text);
  return { list: [], absorbedCopy: null };
}

/**
 * After a write: if the local copy is still the one that was read, the file write succeeded
 * (a fallback write would have replaced it), and the copy, now wholly in the file, goes. Left in
 * place it would bring back records that were later removed from the file by hand.
 */
export function forgetAbsorbedCopy(absorbedCopy: string | null): void {
  if (absorbedCopy === null) return;
  try {
    if (localStorage.getItem(SESSIONS_PATH) === absorbedCopy) localStorage.removeItem(SESSIONS_PATH);
  } catch {
    // Local storage that cannot be used holds no copy to forget.
  }
}
