// The fallback copies in the web view's local storage, and the page's other items there. Local
// storage can be unusable (a plain browser's private mode, a full disk): the quiet forms treat
// that as "no item" where a copy is only a second opinion.
import { newerCopyKey } from './paths';

export type CopyRead = { kind: 'missing' } | { kind: 'text'; text: string };

const MISSING: CopyRead = { kind: 'missing' };

/** Throws when local storage itself cannot be used; an empty item counts as none. */
export function readCopy(key: string): CopyRead {
  const text = localStorage.getItem(key);
  return text === null || text === '' ? MISSING : { kind: 'text', text };
}

export function readCopyQuietly(key: string): CopyRead {
  try {
    return readCopy(key);
  } catch {
    return MISSING;
  }
}

/** Throws when the item cannot be stored (no local storage, or it is full). */
export function writeCopy(key: string, text: string): void {
  localStorage.setItem(key, text);
}

/** Best effort: answers whether the item is stored. */
export function writeCopyQuietly(key: string, text: string): boolean {
  try {
    localStorage.setItem(key, text);
    return true;
  } catch {
    return false;
  }
}

export function removeCopyQuietly(key: string): void {
  try {
    localStorage.removeItem(key);
  } catch {
    // Local storage that cannot be used holds nothing to remove.
  }
}

/** Whether the document's fallback copy was written after its file's last successful write. */
export function copyIsNewer(path: string): boolean {
  return readCopyQuietly(newerCopyKey(path)).kind === 'text';
}

export function markCopyNewer(path: string): void {
  writeCopyQuietly(newerCopyKey(path), '1');
}

export function clearCopyNewer(path: string): void {
  removeCopyQuietly(newerCopyKey(path));
}
