// One JSON document per relative path below the application-data folder, with the browser's
// local storage under the same path as the fallback whenever the host cannot be used (always,
// in a plain browser). Host failures are the ordinary case here and are swallowed silently;
// only a failure of the fallback itself reaches the caller.
import { APPDATA_BASE_DIR, loadFileService } from './services';

/**
 * The file form: two-space indentation, members in the value's own order, empty containers on
 * one line, no line break after the last bracket. TextEncoder never writes a byte-order mark,
 * and lone surrogates come out escaped, so the bytes are always valid UTF-8.
 */
export function toFileForm(value: unknown): string {
  return JSON.stringify(value, null, 2);
}

function parentFolder(path: string): string | undefined {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? undefined : path.slice(0, slash);
}

/** Resolves with whatever JSON value is stored (nothing is validated), or null when there is none. */
export async function readJson<T = unknown>(path: string): Promise<T | null> {
  try {
    const files = await loadFileService();
    const text = await files.readTextFile(path, { baseDir: APPDATA_BASE_DIR });
    return JSON.parse(text) as T | null;
  } catch {
    const item = localStorage.getItem(path);
    if (item === null || item === '') return null;
    return JSON.parse(item) as T | null;
  }
}

/** Where a write landed: the file, or (when the host could not take it) the local-storage copy. */
export type StoredIn = 'file' | 'local';

export async function writeJson(path: string, value: unknown): Promise<StoredIn> {
  try {
    const files = await loadFileService();
    const folder = parentFolder(path);
    if (folder !== undefined) {
      // Best effort: when the folder cannot be made, the write below fails and falls back.
      await files.mkdir(folder, { baseDir: APPDATA_BASE_DIR, recursive: true }).catch(() => undefined);
    }
    await files.writeTextFile(path, toFileForm(value), { baseDir: APPDATA_BASE_DIR });
    return 'file';
  } catch {
    localStorage.setItem(path, JSON.stringify(value));
    return 'local';
  }
}
