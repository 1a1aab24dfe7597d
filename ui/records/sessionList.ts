// sessions.json as a save sees it. Only a missing file reads as an empty list: a file that is
// there but cannot be read now is never written over, and one that can be read but not used
// (not JSON, not a list, too large for the host to read) is set aside by the host, byte for
// byte, first. A list the page wrote itself is recognised by its bytes and not parsed again, and
// a list in exactly the page's file form is built on by adding to its bytes.
//
// A list holding an entry nested deeper than any record (a hand edit) is kept too, but never
// parsed or written whole: its text is scanned once, the entries the page can use are parsed one
// by one, and new records are added to its bytes as they are. The deep entries stay in the file,
// unread; the history and the totals go without them.
import { allInStoredOrder, recordFileForm } from '../session/sessionRecord';
import { decodeFile, readFile, setAsideFile } from '../storage/fileStore';
import { toFileForm } from '../storage/jsonStore';
import { copyIsNewer, readCopy, removeCopyQuietly, writeCopyQuietly } from '../storage/localCopy';
import { asidePath, SESSIONS_PATH } from '../storage/paths';
import { MAX_MEMBER_DEPTH } from '../storage/settingsFile';
import { scanList } from './listScan';
import { sessionKey } from './unsavedSessions';

/**
 * Deeper than any record the page writes: a record holds its configuration, which holds the
 * settings, each at most as deep as the settings reader lets one be.
 */
export const MAX_ENTRY_DEPTH = MAX_MEMBER_DEPTH + 2;

/** The list in the file, with exactly its bytes: the page wrote them, or they are to be added to as they are. */
export interface HeldList {
  bytes: Uint8Array;
  /** The entries the page can use; those nested too deep are in the bytes only. */
  list: readonly unknown[];
  keys: ReadonlySet<string>;
}

/** A stored list's text as the page can use it. */
export type ListText =
  | { kind: 'invalid' }
  | { kind: 'none' }
  /** JSON, but no list. */
  | { kind: 'other' }
  /** `whole`: no entry was left out for being nested too deep. */
  | { kind: 'list'; list: unknown[]; whole: boolean };

/**
 * Parses what the page can use of a stored list, in time linear in the text whatever its shape:
 * a list whose entries all nest within `MAX_ENTRY_DEPTH` is parsed whole, any other only entry
 * by entry, leaving out the deep ones, which are neither parsed nor (later) written again.
 */
export function readListText(text: string): ListText {
  const scan = scanList(text);
  if (scan.kind === 'invalid') return { kind: 'invalid' };
  if (scan.kind === 'null') return { kind: 'none' };
  if (scan.kind === 'other') return { kind: 'other' };
  const usable = scan.entries.filter((entry) => entry.depth <= MAX_ENTRY_DEPTH);
  try {
    if (usable.length === scan.entries.length) return { kind: 'list', list: JSON.parse(text) as unknown[], whole: true };
    return { kind: 'list', list: usable.map(({ start, end }) => JSON.parse(text.slice(start, end)) as unknown), whole: false };
  } catch {
    // The scan and the engine's parser disagree (they must not): the parser decides.
    return { kind: 'invalid' };
  }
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
    return listFileForm(list) === text;
  } catch {
    // Too long to write: the save's own writing meets it and sets it aside.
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

/**
 * The fallback copy as the stored list. A copy that is no list is moved aside, as the file is, and
 * so is one with an entry nested too deep: the copy is written whole from the list, and the deep
 * entry cannot be written again.
 */
export function copiedList(): readonly unknown[] {
  let copy;
  try {
    copy = readCopy(SESSIONS_PATH);
  } catch {
    return [];
  }
  if (copy.kind === 'missing') return [];
  const read = readListText(copy.text);
  if (read.kind === 'none') return [];
  if (read.kind === 'list' && read.whole) return read.list;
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
  try {
    text = await decodeFile(file.bytes);
  } catch {
    return setAsideThenCopy();
  }
  const read = readListText(text);
  if (read.kind === 'none') return { kind: 'list', list: [], from: 'file' };
  if (read.kind !== 'list') return setAsideThenCopy();
  const { list } = read;
  const asStored: HeldList = { bytes: file.bytes, list, keys: keysOf(list) };
  // Too deep to write whole (its file form would grow with the square of its depth): its layout
  // stays as it is, and the new records go after its last entry.
  if (!read.whole) return { kind: 'list', list, from: 'file', held: asStored };
  // Checking the form costs one serialising of the stored list; writing it anew would cost that
  // and the encoding of the whole text besides.
  if (inFileForm(file.bytes, text, list)) return { kind: 'list', list, from: 'file', held: asStored };
  return { kind: 'list', list, from: 'file' };
}

function entriesOf(read: ListText): unknown[] {
  return read.kind === 'list' ? read.list : [];
}

/**
 * The usable entries of the stored list for readers (the history): found where readJson finds
 * the list (a newer fallback copy, else the file, else the copy), and failing only as it fails.
 */
export async function readUsableList(): Promise<unknown[]> {
  if (copyIsNewer(SESSIONS_PATH)) {
    try {
      const copy = readCopy(SESSIONS_PATH);
      const newer = copy.kind === 'text' ? readListText(copy.text) : undefined;
      if (newer && newer.kind !== 'invalid' && newer.kind !== 'none') return entriesOf(newer);
    } catch {
      // A newer copy that cannot be read is no better than none: the file decides.
    }
  }
  try {
    const file = await readFile(SESSIONS_PATH);
    if (file.kind === 'read') {
      const read = readListText(await decodeFile(file.bytes));
      if (read.kind !== 'invalid') return entriesOf(read);
    }
  } catch {
    // The file service cannot be had: the fallback copy decides.
  }
  const copy = readCopy(SESSIONS_PATH);
  if (copy.kind === 'missing') return [];
  const read = readListText(copy.text);
  if (read.kind === 'invalid') throw new SyntaxError(`the fallback copy of ${SESSIONS_PATH} is not JSON`);
  return entriesOf(read);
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
  const read = readListText(copy.text);
  if (read.kind === 'invalid') return;
  // A copy holding records the file lacks is kept (they may be an older release's unsaved
  // sessions), though it is no longer merged: those records may also have been removed by hand.
  // Entries too deep to read may be such records.
  if (read.kind === 'list' && !(read.whole && read.list.every((record) => written.has(sessionKey(record))))) return;
  removeCopyQuietly(SESSIONS_PATH);
}

/** One element of the file form of a list, indented as it stands inside the list. */
function listItemText(record: unknown): string {
  return `  ${recordFileForm(record).replace(/\n/g, '\n  ')}`;
}

/**
 * The file form of a list as the page writes it: `JSON.stringify(list, null, 2)`, except that a
 * record's configuration keeps its members in stored order.
 */
export function listFileForm(list: readonly unknown[]): string {
  if (allInStoredOrder(list)) return toFileForm(list);
  return list.length === 0 ? '[]' : `[\n${list.map(listItemText).join(',\n')}\n]`;
}

const encoder = new TextEncoder();

function isJsonSpace(byte: number): boolean {
  return byte === 0x20 || byte === 0x0a || byte === 0x0d || byte === 0x09;
}

/** Where the list's last entry ends in its bytes (just past its "[" when it has none). */
function lastEntryEnd(listBytes: Uint8Array): number {
  let at = listBytes.length - 1;
  while (at >= 0 && isJsonSpace(listBytes[at])) at -= 1;
  // `at` is the closing bracket.
  at -= 1;
  while (at >= 0 && isJsonSpace(listBytes[at])) at -= 1;
  return at + 1;
}

/**
 * The stored list with `records` added at its end, made from its bytes (any valid JSON list)
 * without reading it back: everything up to its last entry stays as it is, and the records
 * follow in the file form. For a list in the file form the result is byte for byte the file form
 * of the longer list.
 */
export function appendToListBytes(listBytes: Uint8Array, records: readonly unknown[]): Uint8Array {
  if (records.length === 0) return listBytes;
  const cut = lastEntryEnd(listBytes);
  // No entry ends in "[": the list is empty.
  const empty = listBytes[cut - 1] === 0x5b;
  const head = listBytes.subarray(0, cut);
  const tail = encoder.encode(`${empty ? '' : ','}\n${records.map(listItemText).join(',\n')}\n]`);
  const out = new Uint8Array(head.length + tail.length);
  out.set(head, 0);
  out.set(tail, head.length);
  return out;
}

export function keysOf(list: readonly unknown[]): Set<string> {
  return new Set(list.map(sessionKey));
}
