import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { decodedSounds } from '../sound/decodedSounds';
import { boomPlayer } from './boom';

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
  async suspend() { this.state = 'suspended'; }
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

test('booms share one context, resumed before each and suspended once none sounds; the sound is decoded once', async () => {
  const player = boomPlayer(sounds());
  for (let i = 0; i < 3; i++) player.play();
  await settle();
  expect(FakeAudioContext.made).toHaveLength(1);
  expect(fetches).toBe(1);
  const [context] = FakeAudioContext.made;
  expect(context.sources.map((s) => s.started)).toEqual([1, 1, 1]);
  context.sources[0].onended!();
  context.sources[1].onended!();
  expect(context.state).toBe('running');
  context.sources[2].onended!();
  expect(context.state).toBe('suspended');

  player.play();
  await settle();
  expect(FakeAudioContext.made).toHaveLength(1);
  expect(context.state).toBe('running');
  expect(context.sources).toHaveLength(4);
  expect(context.closed).toBe(0);
});

test('a boom whose end is never reported counts as over a second after its length', async () => {
  boomPlayer(sounds()).play();
  await settle();
  const [context] = FakeAudioContext.made;
  await vi.advanceTimersByTimeAsync(2810 + 999);
  expect(context.state).toBe('running');
  await vi.advanceTimersByTimeAsync(1);
  expect(context.state).toBe('suspended');
});

test.each([
  ['never gets to play', () => { FakeAudioContext.resumes = false; }],
  ['cannot fetch its sound', () => {}],
])('a boom whose context %s is silent and leaves nothing running', async (name, breakIt) => {
  breakIt();
  const failing = name.startsWith('cannot') ? decodedSounds(async () => { throw new Error('offline'); }) : sounds();
  boomPlayer(failing).play();
  await settle();
  await vi.advanceTimersByTimeAsync(5000);
  expect(FakeAudioContext.made[0].state).toBe('suspended');
  expect(FakeAudioContext.made[0].sources).toEqual([]);
});

test('when the bomb goes, a boom still sounding plays to its end and then the context closes', async () => {
  const player = boomPlayer(sounds());
  player.play();
  await settle();
  player.release();
  const [context] = FakeAudioContext.made;
  expect(context.closed).toBe(0);
  context.sources[0].onended!();
  expect(context.closed).toBe(1);
  player.play();
  await settle();
  expect(FakeAudioContext.made).toHaveLength(1);
  expect(context.sources).toHaveLength(1);
});

test('a bomb that goes with nothing sounding closes its context at once', async () => {
  const player = boomPlayer(sounds());
  player.play();
  await settle();
  FakeAudioContext.made[0].sources[0].onended!();
  player.release();
  expect(FakeAudioContext.made[0].closed).toBe(1);
});
