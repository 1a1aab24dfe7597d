// A recording stand-in for the Web Audio API at the sound engine's boundary: every source that
// starts or stops, and every glide, lands in one log that tests read back.

export type AudioEvent =
  | { kind: 'start'; sound: string; loop: boolean; rate: number; gain: number }
  | { kind: 'stop'; sound: string }
  | { kind: 'rate'; sound: string; rate: number }
  | { kind: 'glide'; sound: string; target: number; timeConstant: number }
  | { kind: 'suspend' }
  | { kind: 'close' };

export interface Deferred {
  promise: Promise<void>;
  resolve: () => void;
  reject: (e: unknown) => void;
}

export function deferred(): Deferred {
  let resolve!: () => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

interface FakeBuffer {
  sound: string;
  duration: number;
  getChannelData(channel: number): Float32Array;
}

/** Every decoded sound lasts this long; a one-shot source reports its end after it (at its rate). */
export const SOUND_SECONDS = 0.29;

export class FakeAudioContext {
  state: 'suspended' | 'running' | 'closed' = 'suspended';
  currentTime = 0;
  sampleRate = 100;
  destination = {};
  /** When set, resume() waits for it; tests use it to hold a start pending. */
  resumeGate: Deferred | null = null;
  decodes = 0;

  constructor(readonly log: AudioEvent[]) {}

  async resume(): Promise<void> {
    if (this.resumeGate) await this.resumeGate.promise;
    this.state = 'running';
  }

  async suspend(): Promise<void> {
    this.state = 'suspended';
    this.log.push({ kind: 'suspend' });
  }

  async close(): Promise<void> {
    this.state = 'closed';
    this.log.push({ kind: 'close' });
  }

  async decodeAudioData(bytes: ArrayBuffer): Promise<FakeBuffer> {
    this.decodes++;
    const sound = new TextDecoder().decode(bytes);
    return { sound, duration: SOUND_SECONDS, getChannelData: () => new Float32Array(0) };
  }

  createBuffer(_channels: number, length: number): FakeBuffer {
    const data = new Float32Array(length);
    return { sound: 'noise', duration: length / this.sampleRate, getChannelData: () => data };
  }

  createGain() {
    const log = this.log;
    const node = {
      sound: '',
      gain: {
        value: 0,
        setTargetAtTime(target: number, _at: number, timeConstant: number) {
          log.push({ kind: 'glide', sound: node.sound, target, timeConstant });
        },
      },
      connect() {},
      disconnect() {},
    };
    return node;
  }

  createBufferSource() {
    const log = this.log;
    let rate = 1;
    const source = {
      buffer: null as FakeBuffer | null,
      loop: false,
      gainNode: null as ReturnType<FakeAudioContext['createGain']> | null,
      onended: null as null | (() => void),
      playbackRate: {
        get value() {
          return rate;
        },
        set value(v: number) {
          if (started) log.push({ kind: 'rate', sound: source.buffer?.sound ?? '', rate: v });
          rate = v;
        },
      },
      connect(gain: ReturnType<FakeAudioContext['createGain']>) {
        source.gainNode = gain;
        gain.sound = source.buffer?.sound ?? '';
      },
      disconnect() {},
      start() {
        started = true;
        log.push({ kind: 'start', sound: source.buffer?.sound ?? '', loop: source.loop, rate, gain: source.gainNode?.gain.value ?? NaN });
        if (!source.loop && source.buffer) setTimeout(() => source.onended?.(), (source.buffer.duration / rate) * 1000);
      },
      stop() {
        if (!started) throw new Error('InvalidStateError');
        log.push({ kind: 'stop', sound: source.buffer?.sound ?? '' });
      },
    };
    let started = false;
    return source;
  }
}
