import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { decodedSounds } from '../sound/decodedSounds';
import { playBoom } from './boom';

class FakeSource {
  buffer: { duration: number } | null = null;
  onended: (() => void) | null = null;
  started = 0;
  connect() {}
  start() { this.started += 1; }
}

class FakeAudioContext {
  static made: FakeAudioContext[] = [];
  static resumes = true;
  state: AudioContextState = 'suspended';
  destination = {};
  sources: FakeSource[] = [];
  closed = 0;
  constructor() { FakeAudioContext.made.push(this); }
  resume() {
    if (!FakeAudioContext.resumes) return new Promise<void>(() => {});
    this.state = 'running';
    return Promise.resolve();
  }
  async close() { this.closed += 1; this.state = 'closed'; }
  async decodeAudioData() { return { duration: 2.81 }; }
  createBufferSource() {
    const source = new FakeSource();
    this.sources.push(source);
    return source;
  }
}

let fetches: number;
const sounds = () => decodedSounds(async () => { fetches += 1; return new ArrayBuffer(8); });
const settle = async () => { for (let i = 0; i < 10; i++) await Promise.resolve(); };

beforeEach(() => {
  vi.useFakeTimers();
  fetches = 0;
  FakeAudioContext.made = [];
  FakeAudioContext.resumes = true;
  vi.stubGlobal('AudioContext', FakeAudioContext);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

test('every boom plays once in a context of its own, resumed first and closed at its end; the sound is decoded once', async () => {
  const cache = sounds();
  for (let i = 0; i < 3; i++) playBoom(cache);
  await settle();
  expect(FakeAudioContext.made).toHaveLength(3);
  expect(fetches).toBe(1);
  for (const context of FakeAudioContext.made) {
    expect(context.state).toBe('running');
    expect(context.sources.map((s) => s.started)).toEqual([1]);
    context.sources[0].onended!();
    expect(context.closed).toBe(1);
  }
  await vi.advanceTimersByTimeAsync(10_000);
  expect(FakeAudioContext.made.map((c) => c.closed)).toEqual([1, 1, 1]);
});

test('a boom whose end is never reported is closed a second after its length', async () => {
  playBoom(sounds());
  await settle();
  const [context] = FakeAudioContext.made;
  await vi.advanceTimersByTimeAsync(2810 + 999);
  expect(context.closed).toBe(0);
  await vi.advanceTimersByTimeAsync(1);
  expect(context.closed).toBe(1);
});

test.each([
  ['never gets to play', () => { FakeAudioContext.resumes = false; }],
  ['cannot fetch its sound', () => {}],
])('a context that %s is closed, silently', async (name, breakIt) => {
  breakIt();
  const failing = name.startsWith('cannot') ? decodedSounds(async () => { throw new Error('offline'); }) : sounds();
  playBoom(failing);
  await settle();
  await vi.advanceTimersByTimeAsync(5000);
  expect(FakeAudioContext.made[0].closed).toBe(1);
  expect(FakeAudioContext.made[0].sources).toEqual([]);
});
