// The page plays these files through the web view's decoder and lays the explosion over the
// text, so a file that is mono, at another rate, the wrong length, or a still image would go
// unnoticed until someone listened. The headers say all of that.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, test } from 'vitest';

const here = __dirname;
const bytesOf = (name: string) => new Uint8Array(readFileSync(join(here, name)));

interface MpegInfo {
  version: number;
  layer: number;
  sampleRate: number;
  channels: number;
  /** Decoded length in samples per channel, from the encoder's gapless tag. */
  samples: number;
}

const MPEG1_RATES = [44100, 48000, 32000];

function skipId3(bytes: Uint8Array): number {
  if (bytes[0] !== 0x49 || bytes[1] !== 0x44 || bytes[2] !== 0x33) return 0;
  const size = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
  return 10 + size;
}

function readMpeg(bytes: Uint8Array): MpegInfo {
  const at = skipId3(bytes);
  const h = bytes.subarray(at, at + 4);
  if (h[0] !== 0xff || (h[1] & 0xe0) !== 0xe0) throw new Error('no MPEG frame sync at the start');
  const version = (h[1] >> 3) & 3; // 3 = MPEG-1
  const layer = 4 - ((h[1] >> 1) & 3); // 01 = Layer III
  const sampleRate = version === 3 ? MPEG1_RATES[(h[2] >> 2) & 3] : 0;
  const channels = (h[3] >> 6) === 3 ? 1 : 2;
  // The first frame of a LAME file carries the Info/Xing tag after the side information
  // (32 bytes for MPEG-1 stereo), and behind it the encoder delay and padding.
  const tag = at + 4 + (channels === 2 ? 32 : 17);
  const name = String.fromCharCode(...bytes.subarray(tag, tag + 4));
  if (name !== 'Info' && name !== 'Xing') throw new Error(`no gapless tag (found ${JSON.stringify(name)})`);
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const flags = view.getUint32(tag + 4);
  let p = tag + 8;
  let frames = 0;
  if (flags & 1) { frames = view.getUint32(p); p += 4; }
  if (flags & 2) p += 4;
  if (flags & 4) p += 100;
  if (flags & 8) p += 4;
  const lame = p;
  const delayPadding = (bytes[lame + 21] << 16) | (bytes[lame + 22] << 8) | bytes[lame + 23];
  const samples = frames * 1152 - (delayPadding >> 12) - (delayPadding & 0xfff);
  return { version, layer, sampleRate, channels, samples };
}

interface GifInfo {
  signature: string;
  width: number;
  height: number;
  delaysMs: number[];
  loopCount: number | null;
}

function readGif(bytes: Uint8Array): GifInfo {
  const view = new DataView(bytes.buffer, bytes.byteOffset);
  const signature = String.fromCharCode(...bytes.subarray(0, 6));
  const width = view.getUint16(6, true);
  const height = view.getUint16(8, true);
  const tableSize = (flags: number) => (flags & 0x80 ? 3 * (2 << (flags & 7)) : 0);
  let p = 13 + tableSize(bytes[10]);
  const skipSubBlocks = () => { while (bytes[p] !== 0) p += bytes[p] + 1; p += 1; };
  const delaysMs: number[] = [];
  let loopCount: number | null = null;
  let pendingDelay = 0;
  for (;;) {
    const kind = bytes[p];
    if (kind === 0x3b) break;
    if (kind === 0x21) {
      const label = bytes[p + 1];
      if (label === 0xf9) pendingDelay = view.getUint16(p + 4, true) * 10;
      if (label === 0xff && String.fromCharCode(...bytes.subarray(p + 3, p + 14)) === 'NETSCAPE2.0') {
        loopCount = view.getUint16(p + 16, true);
      }
      p += 2;
      skipSubBlocks();
    } else if (kind === 0x2c) {
      delaysMs.push(pendingDelay);
      pendingDelay = 0;
      p += 10 + tableSize(bytes[p + 9]) + 1; // descriptor, local table, LZW code size
      skipSubBlocks();
    } else {
      throw new Error(`unexpected GIF block 0x${kind?.toString(16)} at ${p}`);
    }
  }
  return { signature, width, height, delaysMs, loopCount };
}

describe('sounds', () => {
  test.each([
    ['tick.mp3', 0.29],
    ['alarm.mp3', 2.02],
    ['boom.mp3', 2.81],
    ['victory.mp3', 6.0],
    ['defeat.mp3', 4.27],
  ])('%s is MPEG-1 Layer III, 48 kHz stereo, %f s long', (name, seconds) => {
    const info = readMpeg(bytesOf(name));
    expect(info).toMatchObject({ version: 3, layer: 3, sampleRate: 48000, channels: 2 });
    expect(info.samples / 48000).toBeCloseTo(seconds, 2);
  });

  test('the alarm loop is a whole number of its samples, so it repeats without a gap', () => {
    expect(readMpeg(bytesOf('alarm.mp3')).samples).toBe(2.02 * 48000);
  });
});

describe('explosion.gif', () => {
  const gif = readGif(bytesOf('explosion.gif'));

  test('is an animated GIF89a of 328 by 328 that loops without end', () => {
    expect(gif).toMatchObject({ signature: 'GIF89a', width: 328, height: 328, loopCount: 0 });
  });

  test('has 22 frames: 21 of 80 ms, then one of 480 ms', () => {
    expect(gif.delaysMs).toEqual([...Array(21).fill(80), 480]);
  });
});
