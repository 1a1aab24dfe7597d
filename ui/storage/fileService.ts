// Page-side wrappers of the host's file service. Loaded on first use as a chunk of its own
// (see services.ts); nothing else in the page may import it statically.
import { invoke } from './hostBridge';

export interface BaseDirOptions {
  baseDir: number;
}

// Strict UTF-8 is not wanted: a damaged file should still read as text (with U+FFFD where the
// bytes are broken) so that JSON parsing, not decoding, decides whether it is usable. The
// decoder also drops a leading byte-order mark.
const decoder = new TextDecoder('utf-8');
const encoder = new TextEncoder();

// Tested by tag rather than instanceof: buffers made in another realm (a bridge script's, a
// test environment's) are still buffers.
function asBytes(reply: unknown): Uint8Array {
  if (Object.prototype.toString.call(reply) === '[object ArrayBuffer]') return new Uint8Array(reply as ArrayBuffer);
  if (ArrayBuffer.isView(reply)) return new Uint8Array(reply.buffer, reply.byteOffset, reply.byteLength);
  if (Array.isArray(reply)) return Uint8Array.from(reply as number[]);
  throw new Error('file read answered with no bytes');
}

/** The file's bytes exactly as stored. */
export async function readFileBytes(path: string, options: BaseDirOptions): Promise<Uint8Array> {
  return asBytes(await invoke('plugin:fs|read_text_file', { path, options: { baseDir: options.baseDir } }));
}

export function decodeText(bytes: Uint8Array): string {
  return decoder.decode(bytes);
}

export async function readTextFile(path: string, options: BaseDirOptions): Promise<string> {
  return decodeText(await readFileBytes(path, options));
}

export async function mkdir(path: string, options: BaseDirOptions & { recursive: boolean }): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, options: { baseDir: options.baseDir, recursive: options.recursive } });
}

/**
 * The text travels as a raw body of its UTF-8 bytes (text already encoded may be handed over
 * as it is); the host reads path and options from the headers.
 */
export async function writeTextFile(path: string, text: string | Uint8Array, options: BaseDirOptions): Promise<void> {
  const body = typeof text === 'string' ? encoder.encode(text) : text;
  await invoke('plugin:fs|write_text_file', body, {
    headers: { path: encodeURIComponent(path), options: JSON.stringify({ baseDir: options.baseDir }) },
  });
}

/** Writes to an absolute path (one the save dialog handed out); the host sees no options. */
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(path), options: String(JSON.stringify(undefined)) },
  });
}

/** Moves a file to a new name below the same base folder; the host refuses to replace a file. */
export async function rename(oldPath: string, newPath: string, options: BaseDirOptions): Promise<void> {
  await invoke('plugin:fs|rename', {
    oldPath,
    newPath,
    options: { oldPathBaseDir: options.baseDir, newPathBaseDir: options.baseDir },
  });
}
