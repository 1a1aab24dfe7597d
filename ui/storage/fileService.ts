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

export async function readTextFile(path: string, options: BaseDirOptions): Promise<string> {
  const reply = await invoke('plugin:fs|read_text_file', { path, options: { baseDir: options.baseDir } });
  return decoder.decode(asBytes(reply));
}

export async function mkdir(path: string, options: BaseDirOptions & { recursive: boolean }): Promise<void> {
  await invoke('plugin:fs|mkdir', { path, options: { baseDir: options.baseDir, recursive: options.recursive } });
}

/** The text travels as a raw body; the host reads path and options from the headers. */
export async function writeTextFile(path: string, text: string, options: BaseDirOptions): Promise<void> {
  // Copied into this realm's Uint8Array: the bridge tells a raw body from an argument record
  // by its type, and an encoder from another realm would hand over a foreign one.
  await invoke('plugin:fs|write_text_file', new Uint8Array(encoder.encode(text)), {
    headers: { path: encodeURIComponent(path), options: JSON.stringify({ baseDir: options.baseDir }) },
  });
}

/** Writes to an absolute path (one the save dialog handed out); the host sees no options. */
export async function writeFile(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('plugin:fs|write_file', bytes, {
    headers: { path: encodeURIComponent(path), options: String(JSON.stringify(undefined)) },
  });
}
