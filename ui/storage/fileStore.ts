// The files below the application-data folder, as the stores need to see them: a read tells a
// missing file from one that is there but cannot be read now (only the first may be written over
// as if empty), every write of a path goes through the one write serialiser, and an unusable file
// is set aside by the host, byte for byte, before its path is written again.
import { insideHost } from './hostBridge';
import { asidePath } from './paths';
import { APPDATA_BASE_DIR, loadFileService, type FileService } from './services';
import { writeLatest } from './writeQueue';

export type FileRead =
  | { kind: 'missing' }
  | { kind: 'failed'; error: unknown; tooLarge: boolean }
  | { kind: 'read'; bytes: Uint8Array };

const MISSING: FileRead = { kind: 'missing' };

/** The host's words for a file that does not exist (ENOENT); every other failure is not "missing". */
export function isMissingFileError(error: unknown): boolean {
  return String(error).includes('(os error 2)');
}

/** The host refuses reads beyond its limit; such a file can only be set aside, never read. */
export function isTooLargeError(error: unknown): boolean {
  return /too large|larger than/i.test(String(error));
}

export async function readFile(path: string): Promise<FileRead> {
  // In a plain browser there are no files at all: local storage is the store.
  if (!insideHost()) return MISSING;
  try {
    // Sent at once when the wrappers are there: a save's read then goes out before the redraw
    // that ends the writing screen, instead of waiting behind it.
    const files = loadFileService.loaded() ?? (await loadFileService());
    return { kind: 'read', bytes: await files.readFileBytes(path, { baseDir: APPDATA_BASE_DIR }) };
  } catch (error) {
    if (isMissingFileError(error)) return MISSING;
    return { kind: 'failed', error, tooLarge: isTooLargeError(error) };
  }
}

export async function decodeFile(bytes: Uint8Array): Promise<string> {
  return (loadFileService.loaded() ?? (await loadFileService())).decodeText(bytes);
}

function parentFolder(path: string): string | undefined {
  const slash = path.lastIndexOf('/');
  return slash < 0 ? undefined : path.slice(0, slash);
}

// The folder request of each folder, asked for once and shared by every write into the folder,
// also by writes that start while it is still on its way. A write that fails forgets its
// folder, so the next write asks for it again.
const folderRequests = new Map<string, Promise<void>>();

function makeFolder(files: FileService, folder: string): Promise<void> {
  let request = folderRequests.get(folder);
  if (!request) {
    // Best effort: when the folder cannot be made, the write fails and says why.
    request = files.mkdir(folder, { baseDir: APPDATA_BASE_DIR, recursive: true }).catch(() => undefined);
    folderRequests.set(folder, request);
  }
  return request;
}

async function writeIntoFolder(files: FileService, folder: string | undefined, path: string, data: string | Uint8Array): Promise<void> {
  if (folder !== undefined) await makeFolder(files, folder);
  try {
    await files.writeTextFile(path, data, { baseDir: APPDATA_BASE_DIR });
  } catch (error) {
    if (folder !== undefined) folderRequests.delete(folder);
    throw error;
  }
}

/** Writes at once; callers go through the write serialiser (writeFile, or a store of their own lane). */
export async function writeFileNow(path: string, data: string | Uint8Array): Promise<void> {
  const files = loadFileService.loaded() ?? (await loadFileService());
  const folder = parentFolder(path);
  try {
    await writeIntoFolder(files, folder, path, data);
  } catch (error) {
    // The folder was there once but has gone while the page runs (removed by hand, or by a
    // cleaner): it is made again and the same content written at once, not left for a later
    // write that may never bring it.
    if (folder === undefined || !isMissingFileError(error)) throw error;
    await writeIntoFolder(files, folder, path, data);
  }
}

/** Writes the file whole (text as UTF-8, or bytes as they are); rejects when the host cannot. */
export function writeFile(path: string, data: string | Uint8Array): Promise<void> {
  return writeLatest(path, () => writeFileNow(path, data));
}

/**
 * Moves the file at `path` out of the way under a name of its own, keeping its exact bytes.
 * Resolves with the new name; rejects when the host cannot move it, and then the caller must
 * not write over the file. Callers hold the only writer of the path (a save step) meanwhile.
 */
export async function setAsideFile(path: string, now = new Date()): Promise<string> {
  const files = await loadFileService();
  const aside = asidePath(path, now);
  await files.rename(path, aside, { baseDir: APPDATA_BASE_DIR });
  return aside;
}

/** For tests: forget which folders exist. */
export function forgetMadeFolders(): void {
  folderRequests.clear();
}
