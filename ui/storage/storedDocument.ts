// What a save must know before it overwrites a document, and readJson does not tell: whether
// the file is missing or present but unparsable, and what the local-storage copy holds even
// when the file reads fine.
import { APPDATA_BASE_DIR, loadFileService } from './services';

export type StoredCopy =
  | { kind: 'missing' }
  | { kind: 'unparsable'; text: string }
  | { kind: 'value'; value: unknown; text: string };

const MISSING: StoredCopy = { kind: 'missing' };

function parseCopy(text: string): StoredCopy {
  try {
    return { kind: 'value', value: JSON.parse(text), text };
  } catch {
    return { kind: 'unparsable', text };
  }
}

/** Any failure on the way to the host (no bridge, no wrappers, no file) reads as missing. */
export async function readFileCopy(path: string): Promise<StoredCopy> {
  let text: string;
  try {
    const files = await loadFileService();
    text = await files.readTextFile(path, { baseDir: APPDATA_BASE_DIR });
  } catch {
    return MISSING;
  }
  return parseCopy(text);
}

/** Throws when local storage itself cannot be used; an empty item counts as none. */
export function readLocalCopy(path: string): StoredCopy {
  const text = localStorage.getItem(path);
  return text === null || text === '' ? MISSING : parseCopy(text);
}

/** For when the copy is only a second opinion: a local storage that cannot be used has none. */
export function readLocalCopyQuietly(path: string): StoredCopy {
  try {
    return readLocalCopy(path);
  } catch {
    return MISSING;
  }
}

/** "quillstreak/sessions.json" → "quillstreak/sessions.corrupt-2024-03-05T10-15-30.123Z.json" (no colons, for Windows). */
export function asidePath(path: string, now: Date): string {
  const stamp = now.toISOString().replace(/:/g, '-');
  const dot = path.lastIndexOf('.');
  const slash = path.lastIndexOf('/');
  return dot > slash ? `${path.slice(0, dot)}.corrupt-${stamp}${path.slice(dot)}` : `${path}.corrupt-${stamp}`;
}

/**
 * Keeps an unreadable file's text beside it before the caller overwrites it. When the host
 * cannot take the copy, local storage keeps it; when that fails too the caller must not go on.
 */
export async function setAsideFile(path: string, text: string, now = new Date()): Promise<void> {
  const aside = asidePath(path, now);
  try {
    const files = await loadFileService();
    await files.writeTextFile(aside, text, { baseDir: APPDATA_BASE_DIR });
  } catch {
    localStorage.setItem(aside, text);
  }
}

/** Moves an unreadable local-storage copy out of the way, so that it is set aside only once. */
export function setAsideLocal(path: string, text: string, now = new Date()): void {
  localStorage.setItem(asidePath(path, now), text);
  localStorage.removeItem(path);
}
