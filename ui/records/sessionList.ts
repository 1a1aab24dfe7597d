// sessions.json as a save sees it. Only a missing file reads as an empty list: a file that is
// there but cannot be read now is never written over, and one that can be read but not used
// (not JSON, not a list, too large or too deep to build on) is set aside by the host, byte for
// byte, first. A list the page wrote itself is recognised by its bytes and not parsed again, and
// a list in exactly the page's file form is built on by adding to its bytes.
import { decodeFile, readFile, setAsideFile } from '../storage/fileStore';
import { toFileForm } from '../storage/jsonStore';
import { readCopy, removeCopyQuietly, writeCopyQuietly } from '../storage/localCopy';
import { asidePath, SESSIONS_PATH } from '../storage/paths';
import { sessionKey } from './unsavedSessions';

/** The list the page last wrote to the file, with exactly the bytes it wrote. */
export interface HeldList {
  bytes: Uint8Array;
  list: readonly unknown[];
  keys: ReadonlySet<string>;
}

export type ListForSave =
  | { kind: 'list'; list: readonly unknown[]; from: 'file' | 'copy' | 'none'; held?: HeldList }
  | { kind: 'blocked'; error: unknown };

/** Compared four bytes at a time where both sides allow it: a long list is megabytes. */
export function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  let i = 0;
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    const words = a.length >>> 2;
    const wa = new Uint32Array(a.buffer, a.byteOffset, words);
    const wb = new Uint32Array(b.buffer, b.byteOffset, words);
    for (; i < words; i++) if (wa[i] !== wb[i]) return false;
    i = words * 4;
  }
  for (; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

const BYTE_ORDER_MARK = [0xef, 0xbb, 0xbf];

/**
 * The bytes are exactly the file form of `list` when they decode without a byte-order mark or a
 * damaged sequence (so that encoding the text again gives the same bytes) to that form's text.
 */
function inFileForm(bytes: Uint8Array, text: string, list: readonly unknown[]): boolean {
  if (BYTE_ORDER_MARK.every((byte, i) => bytes[i] === byte)) return false;
  if (text.includes('\uFFFD')) return false;
  try {
    return toFileForm(list) === text;
  } catch {
    // Nested too deep or too long to write: the save's own writing meets it and sets it aside.
    return false;
  }
}

/** Moves the fallback copy, as it is, out of the way of the list that replaces it. */
export function setAsideCopy(now = new Date()): void {
  try {
    const copy = readCopy(SESSIONS_PATH);
    if (copy.kind === 'text' && writeCopyQuietly(asidePath(SESSIONS_PATH, now), copy.text)) removeCopyQuietly(SESSIONS_PATH);
  } catch {
    // Local storage that cannot be used holds no copy to move.
  }
}

/** The fallback copy as the stored list; a copy that is no list is moved aside, as the file is. */
export function copiedList(): readonly unknown[] {
  let copy;
  try {
    copy = readCopy(SESSIONS_PATH);
  } catch {
    return [];
  }
  if (copy.kind === 'missing') return [];
  try {
    const value: unknown = JSON.parse(copy.text);
    if (value === null) return [];
    if (Array.isArray(value)) return value;
  } catch {
    // Falls through: set aside below.
  }
  setAsideCopy();
  return [];
}

async function setAsideThenCopy(): Promise<ListForSave> {
  try {
    await setAsideFile(SESSIONS_PATH);
  } catch (error) {
    return { kind: 'blocked', error };
  }
  return { kind: 'list', list: copiedList(), from: 'copy' };
}

export async function readListForSave(held: HeldList | null): Promise<ListForSave> {
  const file = await readFile(SESSIONS_PATH);
  if (file.kind === 'missing') return { kind: 'list', list: copiedList(), from: 'copy' };
  if (file.kind === 'failed') return file.tooLarge ? setAsideThenCopy() : { kind: 'blocked', error: file.error };
  if (held && sameBytes(held.bytes, file.bytes)) return { kind: 'list', list: held.list, from: 'file', held };
  let text: string;
  let value: unknown;
  try {
    text = await decodeFile(file.bytes);
    value = JSON.parse(text);
  } catch {
    return setAsideThenCopy();
  }
  if (value === null) return { kind: 'list', list: [], from: 'file' };
  if (!Array.isArray(value)) return setAsideThenCopy();
  // Checking the form costs one serialising of the stored list; writing it anew would cost that
  // and the encoding of the whole text besides.
  if (inFileForm(file.bytes, text, value)) {
    return { kind: 'list', list: value, from: 'file', held: { bytes: file.bytes, list: value, keys: keysOf(value) } };
  }
  return { kind: 'list', list: value, from: 'file' };
}

/** After the list has gone to the file: a fallback copy wholly inside it has nothing left to give. */
export function forgetAbsorbedCopy(written: ReadonlySet<string>): void {
  let copy;
  try {
    copy = readCopy(SESSIONS_PATH);
  } catch {
    return;
  }
  if (copy.kind === 'missing') return;
  try {
    const value: unknown = JSON.parse(copy.text);
    // A copy holding records the file lacks is kept (they may be an older release's unsaved
    // sessions), though it is no longer merged: those records may also have been removed by hand.
    if (Array.isArray(value) && !value.every((record) => written.has(sessionKey(record)))) return;
  } catch {
    return;
  }
  removeCopyQuietly(SESSIONS_PATH);
}

/** One element of the file form of a list, indented as it stands inside the list. */
function listItemText(record: unknown): string {
  return `  ${JSON.stringify(record, null, 2).replace(/\n/g, '\n  ')}`;
}

const encoder = new TextEncoder();

/**
 * The file form of the list with `records` added at its end, made from the file form of the
 * list itself (`JSON.stringify(list, null, 2)` as bytes) without reading it back: the result is
 * byte for byte what stringifying the longer list would give.
 */
export function appendToListBytes(listBytes: Uint8Array, records: readonly unknown[]): Uint8Array {
  if (records.length === 0) return listBytes;
  const items = records.map(listItemText).join(',\n');
  // "[]" for an empty list; otherwise everything up to the closing "\n]" stays as it is.
  const head = listBytes.length === 2 ? encoder.encode('[') : listBytes.subarray(0, listBytes.length - 2);
  const tail = encoder.encode(`${listBytes.length === 2 ? '' : ','}\n${items}\n]`);
  const out = new Uint8Array(head.length + tail.length);
  out.set(head, 0);
  out.set(tail, head.length);
  return out;
}

export function keysOf(list: readonly unknown[]): Set<string> {
  return new Set(list.map(sessionKey));
}
