import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DangerSoundEngine } from './dangerSoundEngine';
import { tickGapMs } from './dangerSoundRules';
import { deferred, FakeAudioContext, SOUND_SECONDS, type AudioEvent, type Deferred } from './testing/fakeAudio';

let log: AudioEvent[];
let ctx: FakeAudioContext;
let contexts: number;
let fetches: string[];
let fetchGate: Deferred | null;
let engine: DangerSoundEngine;

async function settle() {
  for (let i = 0; i < 20; i++) await Promise.resolve();
}

const starts = (sound?: string) => log.filter((e) => e.kind === 'start' && (!sound || e.sound === sound));

beforeEach(() => {
  vi.useFakeTimers();
  log = [];
  contexts = 0;
  fetches = [];
  fetchGate = null;
  ctx = new FakeAudioContext(log);
  engine = new DangerSoundEngine({
    // The context a test prepared, until it is closed; a fresh one after that.
    createContext: () => {
      contexts++;
      if (ctx.state === 'closed') ctx = new FakeAudioContext(log);
      return ctx as unknown as AudioContext;
    },
    fetchBytes: async (url) => {
      fetches.push(url);
      if (fetchGate) await fetchGate.promise;
      return new TextEncoder().encode(url).buffer as ArrayBuffer;
    },
    tickUrl: 'tick',
    alarmUrl: 'alarm',
  });
});

afterEach(() => {
  engine.dispose();
  vi.useRealTimers();
});

describe('static', () => {
  test('stays silent at 0.1, starts on the next significant change, glides after that', async () => {
    engine.update('static', 0.1, false);
    await settle();
    expect(log).toEqual([]);

    engine.update('static', 0.12, false);
    await settle();
    expect(starts()).toEqual([{ kind: 'start', sound: 'noise', loop: true, rate: 1, gain: expect.closeTo((0.02 / 0.9) ** 2 * 0.4, 12) }]);

    engine.update('static', 0.13, false); // 0.01 from the remembered 0.12: left alone
    engine.update('static', 0.14, false);
    engine.update('static', 1, false);
    await settle();
    const glides = log.filter((e) => e.kind === 'glide');
    expect(glides).toHaveLength(2);
    expect(glides[0]).toMatchObject({ sound: 'noise', timeConstant: 0.3 });
    expect((glides[0] as { target: number }).target).toBeCloseTo((0.04 / 0.9) ** 2 * 0.4, 12);
    expect(glides[1]).toEqual({ kind: 'glide', sound: 'noise', target: 0.4, timeConstant: 0.3 });
    expect(starts()).toHaveLength(1);
  });

  test('a second significant change while the first start is pending leaves one noise', async () => {
    ctx.resumeGate = deferred();
    engine.update('static', 0.5, false);
    engine.update('static', 0.6, false);
    ctx.resumeGate.resolve();
    await settle();
    expect(starts('noise')).toHaveLength(1);
    expect((starts('noise')[0] as { gain: number }).gain).toBeCloseTo((0.5 / 0.9) ** 2 * 0.4, 12);
  });
});

describe('alarm', () => {
  test('starts at 0.1 with rate 0.55 and gain 0.12, then retunes at the next significant change', async () => {
    engine.update('alarm', 0.1, false);
    await settle();
    expect(starts()).toHaveLength(1);
    const [start] = starts() as Extract<AudioEvent, { kind: 'start' }>[];
    expect(start).toMatchObject({ sound: 'alarm', loop: true });
    expect(start.rate).toBeCloseTo(0.55, 12);
    expect(start.gain).toBeCloseTo(0.12, 12);

    engine.update('alarm', 0.2, false);
    await settle();
    const [rate] = log.filter((e) => e.kind === 'rate') as { rate: number }[];
    const [glide] = log.filter((e) => e.kind === 'glide') as { target: number; timeConstant: number }[];
    expect(rate.rate).toBeCloseTo(0.6, 12);
    expect(glide.target).toBeCloseTo(0.24, 12);
    expect(glide.timeConstant).toBe(0.5);
  });

  test('is fetched and decoded once over several ramps, all of them in the one context', async () => {
    const first = ctx;
    for (let ramp = 0; ramp < 3; ramp++) {
      engine.update('alarm', 0.5, false);
      await settle();
      engine.update('alarm', 0, false);
    }
    expect(starts('alarm')).toHaveLength(3);
    expect(fetches).toEqual(['alarm']);
    expect(first.decodes).toBe(1);
    expect(contexts).toBe(1);
    expect(log.filter((e) => e.kind === 'close')).toEqual([]);
  });
});

describe('stopping', () => {
  test.each([
    ['a pause', 'alarm', true, 0.5],
    ['the style "none"', 'none', false, 0.5],
    ['a progress of 0', 'alarm', false, 0],
  ])('%s stops the running sound and forgets the remembered progress', async (_label, style, paused, progress) => {
    engine.update('alarm', 0.5, false);
    await settle();
    engine.update(style, progress, paused);
    expect(log.slice(-2)).toEqual([{ kind: 'stop', sound: 'alarm' }, { kind: 'suspend' }]);

    // Back at the same progress: significant again, because the remembered value went to 0.
    engine.update('alarm', 0.5, false);
    await settle();
    expect(starts('alarm')).toHaveLength(2);
  });

  test('nothing is made while paused or silent', async () => {
    engine.update('static', 0.8, true);
    engine.update('none', 0.8, false);
    await settle();
    expect(contexts).toBe(0);
    expect(log).toEqual([]);
  });

  test.each([
    ['static', 0.5],
    ['alarm', 0.5],
    ['tick', 0.5],
  ])('a stop while the %s start is still pending wins', async (style, progress) => {
    ctx.resumeGate = deferred();
    engine.update(style, progress, false);
    engine.update(style, 0, false);
    ctx.resumeGate.resolve();
    await settle();
    await vi.advanceTimersByTimeAsync(5000);
    expect(starts()).toEqual([]);
  });

  test('a stop and restart while a beat waits for its sound leaves one chain of beats', async () => {
    fetchGate = deferred();
    engine.update('tick', 0.5, false);
    await settle();
    engine.update('tick', 0, false);
    engine.update('tick', 1, false);
    fetchGate.resolve();
    await settle();
    expect(starts('tick')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(120 * 10);
    // One beat every 120 ms at full danger: ten more, not twenty.
    expect(starts('tick')).toHaveLength(11);
  });

  test('closing the screen stops what plays and closes the context', async () => {
    engine.update('alarm', 0.5, false);
    await settle();
    engine.dispose();
    expect(log.filter((e) => e.kind !== 'start')).toEqual([{ kind: 'stop', sound: 'alarm' }, { kind: 'close' }]);
  });

  test('closing the screen while a start is pending keeps it silent', async () => {
    ctx.resumeGate = deferred();
    engine.update('alarm', 0.5, false);
    engine.dispose();
    ctx.resumeGate.resolve();
    await settle();
    expect(log).toEqual([{ kind: 'close' }]);
  });

  test('a stop that leaves nothing playing suspends the context; the next sound resumes the same one', async () => {
    engine.update('static', 0.5, false);
    await settle();
    engine.update('static', 0, false);
    expect(log.filter((e) => e.kind !== 'start')).toEqual([{ kind: 'stop', sound: 'noise' }, { kind: 'suspend' }]);
    expect(ctx.state).toBe('suspended');
    engine.update('static', 0.5, false);
    await settle();
    expect(contexts).toBe(1);
    expect(ctx.state).toBe('running');
    expect(starts('noise')).toHaveLength(2);
  });

  test('a start that gives up leaves the context suspended', async () => {
    ctx.resumeGate = deferred();
    engine.update('alarm', 0.5, false);
    engine.update('alarm', 0, false);
    ctx.resumeGate.resolve();
    await settle();
    expect(starts()).toEqual([]);
    expect(ctx.state).toBe('suspended');
  });

  test('a beat still sounding at a stop plays to its end; then the context is suspended', async () => {
    engine.update('tick', 1, false);
    await settle();
    engine.update('tick', 0, false);
    expect(log.filter((e) => e.kind === 'suspend')).toEqual([]);
    await vi.advanceTimersByTimeAsync((SOUND_SECONDS / 1.1) * 1000);
    expect(log.filter((e) => e.kind === 'suspend')).toHaveLength(1);
    expect(ctx.state).toBe('suspended');
  });
});

describe('tick', () => {
  test('silent below 0.15; at 0.15 a beat at once and the next 2000 ms later', async () => {
    engine.update('tick', 0.14, false);
    await settle();
    expect(starts()).toEqual([]);

    engine.update('tick', 0.15, false); // not significant (0.01 from 0.14), still starts the ticking
    await settle();
    const [first] = starts('tick') as Extract<AudioEvent, { kind: 'start' }>[];
    expect(first.loop).toBe(false);
    expect(first.rate).toBeCloseTo(0.76, 12);
    expect(first.gain).toBeCloseTo(0.29, 12);

    await vi.advanceTimersByTimeAsync(1999);
    expect(starts('tick')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(starts('tick')).toHaveLength(2);
  });

  test('each beat reads the latest progress for its pitch, loudness and gap', async () => {
    engine.update('tick', 0.15, false);
    await settle();
    engine.update('tick', 0.5, false); // already ticking: no new chain
    await vi.advanceTimersByTimeAsync(2000);
    const second = starts('tick')[1] as Extract<AudioEvent, { kind: 'start' }>;
    expect(second.rate).toBeCloseTo(0.9, 12);
    expect(second.gain).toBeCloseTo(0.5, 12);
    await vi.advanceTimersByTimeAsync(1225);
    expect(starts('tick')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(1);
    expect(starts('tick')).toHaveLength(3);
  });

  test.each([
    [0.15, 2000],
    [0.5, 1226],
    [1, 120],
    [0.1, 2000],
  ])('the gap after a beat at %s is %s ms', (progress, gap) => {
    expect(tickGapMs(progress)).toBe(gap);
  });
});
