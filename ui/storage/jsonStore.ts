// One JSON document per relative path below the application-data folder, with the browser's
// local storage under the same path as the fallback whenever the host cannot be used (always,
// in a plain browser). Host failures are the ordinary case here and are swallowed silently;
// only a failure of the fallback itself reaches the caller.
import { decodeFile, readFile, writeFileNow } from './fileStore';
import { insideHost } from './hostBridge';
import { clearCopyNewer, copyIsNewer, markCopyNewer, readCopy, writeCopy } from './localCopy';
import { writeLatest } from './writeQueue';

/**
 * The file form: two-space indentation, members in the value's own order, empty containers on
 * one line, no line break after the last bracket. TextEncoder never writes a byte-order mark,
 * and lone surrogates come out escaped, so the bytes are always valid UTF-8.
 */
export function toFileForm(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

function parseCopy<T>(path: string): T | null {
  const copy = readCopy(path);
  return copy.kind === 'missing' ? null : (JSON.parse(copy.text) as T | null);
}

/**
 * Resolves with whatever JSON value is stored (nothing is validated), or null when there is none.
 * The file is the store; its fallback copy counts when the file cannot be read or parsed, and
 * also when the copy is the newer of the two (a write fell back after the file's last one).
 */
export async function readJson<T = unknown>(path: string): Promise<T | null> {
  if (copyIsNewer(path)) {
    try {
      const newer = parseCopy<T>(path);
      if (newer !== null) return newer;
    } catch {
      // A newer copy that cannot be parsed is no better than none: the file decides.
    }
  }
  try {
    const file = await readFile(path);
    if (file.kind === 'read') return JSON.parse(await decodeFile(file.bytes)) as T | null;
  } catch {
    // Unparsable: the fallback copy decides.
  }
  return parseCopy<T>(path);
}

/** Where a write landed: the file, or (when the host could not take it) the local-storage copy. */
export type StoredIn = 'file' | 'local';

/** Neither the file nor its fallback copy took the write. */
export class NotStoredError extends Error {
  constructor(readonly fileError: unknown, readonly copyError: unknown) {
    super(`neither the file nor its fallback copy could be written: ${String(fileError)}; ${String(copyError)}`);
    this.name = 'NotStoredError';
  }
}

/**
 * Stores `text` (the file form of `value`) as the file, or else `value` as the compact copy.
 * The file write and its fallback are one step of the path's write lane, so a write that was
 * replaced by a newer one before it started shares that one's outcome, fallback included.
 * `beforeFile` runs first in that step; when it fails, the file is not written and the copy is.
 */
export function writeText(
  path: string,
  text: string | Uint8Array,
  value: () => unknown,
  beforeFile?: () => Promise<void>,
): Promise<StoredIn> {
  return writeLatest(path, async (): Promise<StoredIn> => {
    try {
      await beforeFile?.();
      await writeFileNow(path, text);
      clearCopyNewer(path);
      return 'file';
    } catch (fileError) {
      try {
        writeCopy(path, JSON.stringify(value()));
      } catch (copyError) {
        throw new NotStoredError(fileError, copyError);
      }
      // In a plain browser the copy is the only store there is, so it is always the latest.
      if (insideHost()) markCopyNewer(path);
      return 'local';
    }
  });
}

export function writeJson(path: string, value: unknown): Promise<StoredIn> {
  return writeText(path, toFileForm(value), () => value);
}
