import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { decodedSounds } from '../effects/sound/decodedSounds';
import { newStingContext as pageStingContext, playSting, releaseStings } from './playSting';

// Each test is a fresh page: nothing decoded yet.
const newStingContext = () => pageStingContext(decodedSounds());

class FakeSource {
  buffer: unknown = null;
  onended: (() => void) | null = null;
  connected: unknown[] = [];
  started = 0;
  connect(target: unknown) { this.connected.push(target); }
  start() { this.started += 1; }
}

class FakeAudioContext {
  static made: FakeAudioContext[] = [];
  static failDecode = false;
  state: AudioContextState = 'running';
  destination = { output: true };
  sources: FakeSource[] = [];
  resumed = 0;
  closed = 0;
  constructor() { FakeAudioContext.made.push(this); }
  async resume() { this.resumed += 1; this.state = 'running'; }
  async close() { this.closed += 1; this.state = 'closed'; }
  async decodeAudioData(bytes: ArrayBuffer) {
    if (FakeAudioContext.failDecode) throw new Error('cannot decode');
    return { bytes, duration: 6 };
  }
  createBufferSource() {
    const source = new FakeSource();
    this.sources.push(source);
    return source;
  }
}

beforeEach(() => {
  FakeAudioContext.made = [];
  FakeAudioContext.failDecode = false;
  vi.stubGlobal('AudioContext', FakeAudioContext);
  vi.stubGlobal('fetch', vi.fn(async () => ({ arrayBuffer: async () => new ArrayBuffer(8) })));
});
afterEach(() => vi.unstubAllGlobals());

describe('playSting', () => {
  test('two stings share one context and each plays once, straight to the output', async () => {
    const stings = newStingContext();
    await playSting('/victory.mp3', stings);
    await playSting('/defeat.mp3', stings);
    expect(FakeAudioContext.made).toHaveLength(1);
    const [context] = FakeAudioContext.made;
    expect(context.sources.map((s) => [s.started, s.connected[0]])).toEqual([[1, context.destination], [1, context.destination]]);
    expect(vi.mocked(fetch).mock.calls.map(([url]) => url)).toEqual(['/victory.mp3', '/defeat.mp3']);
  });

  test('the context closes when the last sting has ended; the next sting makes a new one and decodes nothing again', async () => {
    const stings = newStingContext();
    await playSting('/victory.mp3', stings);
    await playSting('/defeat.mp3', stings);
    const [context] = FakeAudioContext.made;
    context.sources[0].onended!();
    expect(context.closed).toBe(0);
    context.sources[1].onended!();
    expect(context.closed).toBe(1);
    await playSting('/victory.mp3', stings);
    expect(FakeAudioContext.made).toHaveLength(2);
    expect(FakeAudioContext.made[1].sources[0].started).toBe(1);
    expect(vi.mocked(fetch)).toHaveBeenCalledTimes(2);
  });

  test('a sting whose end is never reported counts as ended a second after its length', async () => {
    vi.useFakeTimers();
    const stings = newStingContext();
    await playSting('/victory.mp3', stings);
    const [context] = FakeAudioContext.made;
    await vi.advanceTimersByTimeAsync(6999);
    expect(context.closed).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(context.closed).toBe(1);
    vi.useRealTimers();
  });

  test('resumes a suspended context first, and replaces a closed one', async () => {
    const stings = newStingContext();
    await playSting('/a.mp3', stings);
    const first = FakeAudioContext.made[0];
    first.state = 'suspended';
    await playSting('/b.mp3', stings);
    expect(first.resumed).toBe(1);
    first.state = 'closed';
    await playSting('/a.mp3', stings);
    expect(FakeAudioContext.made).toHaveLength(2);
  });

  test.each([
    ['the fetch fails', () => vi.mocked(fetch).mockRejectedValueOnce(new Error('offline'))],
    ['the decoding fails', () => { FakeAudioContext.failDecode = true; }],
    ['no context can be made', () => vi.stubGlobal('AudioContext', class { constructor() { throw new Error('no audio'); } })],
  ])('stays silent when %s', async (_name, breakIt) => {
    breakIt();
    const stings = newStingContext();
    await expect(playSting('/a.mp3', stings)).resolves.toBeUndefined();
    expect(stings.busy).toBe(0);
  });
});

describe('releaseStings', () => {
  test('lets a playing sting finish before closing the context', async () => {
    const stings = newStingContext();
    await playSting('/a.mp3', stings);
    const [context] = FakeAudioContext.made;
    releaseStings(stings);
    expect(context.closed).toBe(0);
    context.sources[0].onended!();
    expect(context.closed).toBe(1);
  });

  test('makes no sting after the screen has gone', async () => {
    const stings = newStingContext();
    releaseStings(stings);
    await playSting('/a.mp3', stings);
    expect(FakeAudioContext.made).toEqual([]);
  });

  test('closes at once when nothing plays', async () => {
    const stings = newStingContext();
    await playSting('/a.mp3', stings);
    const [context] = FakeAudioContext.made;
    context.sources[0].onended!();
    releaseStings(stings);
    expect(context.closed).toBe(1);
  });
});
