import { decodedSounds, type DecodedSounds } from './decodedSounds';
import {
  ALARM_FROM, ALARM_GLIDE_S, NOISE_SECONDS, STATIC_GLIDE_S, TICK_FROM,
  alarmRate, alarmStartGain, alarmTargetGain, isSignificant, staticGain, tickGain, tickGapMs, tickRate,
} from './dangerSoundRules';

export interface DangerSoundDeps {
  createContext: () => AudioContext;
  fetchBytes: (url: string) => Promise<ArrayBuffer>;
  tickUrl: string;
  alarmUrl: string;
  random?: () => number;
  /** Where decoded sounds are kept; by default the engine's own, fetched with `fetchBytes`. */
  sounds?: DecodedSounds;
}

interface Voice {
  source: AudioBufferSourceNode;
  gain: GainNode;
}

/** Sounds are best effort: a failed resume, fetch, decode or start ends only that step. */
function bestEffort(step: () => Promise<void>): void {
  step().catch(() => {});
}

function silence(voice: Voice): void {
  try {
    voice.source.stop();
  } catch {
    // never started or already stopped
  }
  voice.source.disconnect();
  voice.gain.disconnect();
}

// A beat whose end is never reported (a context that cannot play) counts as ended this long
// after its own length.
const BEAT_END_GRACE_MS = 250;

/**
 * The danger sounds of one writing screen. Starts complete asynchronously, so each of the three
 * sounds carries a generation number: a stop bumps it, and a start or beat that finds its
 * generation outdated when it is ready gives up. That makes every stop win over whatever was
 * still pending, and keeps at most one noise, one alarm and one chain of beats alive. The one
 * audio context of the screen runs only while something sounds: it is suspended once a stop has
 * left nothing playing or starting (a beat still sounding is let finish) and resumed by the next
 * sound. It is not closed and made anew between ramps: the web view keeps a little memory of
 * every context it has made, so a long session of ramps made the page grow.
 */
export class DangerSoundEngine {
  private ctx: AudioContext | null = null;
  private closed = false;
  private readonly sounds: DecodedSounds;
  private beatsSounding = 0;
  /** Starts and beats between their request and their sound (or their giving up). */
  private starting = 0;
  /** The latest suspension; a sound waits for it before resuming, or it would be suspended. */
  private quieting: Promise<void> = Promise.resolve();
  private noiseBuffer: AudioBuffer | null = null;
  private noise: Voice | null = null;
  private alarm: Voice | null = null;
  private noiseGen = 0;
  private alarmGen = 0;
  private tickGen = 0;
  private ticking = false;
  private tickTimer: ReturnType<typeof setTimeout> | undefined;
  private latest = 0;
  private remembered = 0;

  constructor(private readonly deps: DangerSoundDeps) {
    this.sounds = deps.sounds ?? decodedSounds(deps.fetchBytes);
  }

  update(style: string, progress: number, paused: boolean): void {
    if (this.closed) return;
    if (paused || style === 'none' || progress === 0) {
      this.stopAll();
      this.remembered = 0;
      this.suspendWhenQuiet();
      return;
    }
    this.latest = progress;
    const significant = isSignificant(progress, this.remembered);
    if (significant) this.remembered = progress;

    if (style === 'static' && significant) {
      const gain = staticGain(progress);
      if (gain <= 0) this.stopNoise();
      else if (this.noise) this.glide(this.noise, gain, STATIC_GLIDE_S);
      else this.startNoise(gain);
    } else if (style === 'alarm' && significant) {
      if (progress < ALARM_FROM) this.stopAlarm();
      else if (this.alarm) {
        this.alarm.source.playbackRate.value = alarmRate(progress);
        this.glide(this.alarm, alarmTargetGain(progress), ALARM_GLIDE_S);
      } else this.startAlarm(alarmRate(progress), alarmStartGain(progress));
    } else if (style === 'tick') {
      if (progress < TICK_FROM) this.stopTicking();
      else if (!this.ticking) this.startTicking();
    }
  }

  dispose(): void {
    if (this.closed) return;
    this.stopAll();
    this.closed = true;
    const ctx = this.ctx;
    this.ctx = null;
    if (ctx) bestEffort(() => ctx.close());
  }

  private stopAll(): void {
    this.stopNoise();
    this.stopAlarm();
    this.stopTicking();
  }

  /** Nothing running, starting or sounding: the context rests until the next sound. */
  private suspendWhenQuiet(): void {
    if (this.noise || this.alarm || this.ticking || this.beatsSounding > 0 || this.starting > 0) return;
    const ctx = this.ctx;
    if (!ctx || this.closed || ctx.state !== 'running') return;
    this.quieting = ctx.suspend().catch(() => {});
  }

  /** Runs one start or beat, counted as starting until it has sounded or given up. */
  private starts(step: () => Promise<void>): void {
    this.starting += 1;
    bestEffort(async () => {
      try {
        await step();
      } finally {
        this.starting -= 1;
        this.suspendWhenQuiet();
      }
    });
  }

  private async ready(): Promise<AudioContext> {
    if (this.closed) throw new Error('closed');
    const ctx = (this.ctx ??= this.deps.createContext());
    await this.quieting;
    if (this.closed) throw new Error('closed');
    if (ctx.state === 'suspended') await ctx.resume();
    return ctx;
  }

  private sound(ctx: AudioContext, url: string): Promise<AudioBuffer> {
    return this.sounds(ctx, url);
  }

  private makeNoise(ctx: AudioContext): AudioBuffer {
    if (this.noiseBuffer) return this.noiseBuffer;
    const random = this.deps.random ?? Math.random;
    const buffer = ctx.createBuffer(1, NOISE_SECONDS * ctx.sampleRate, ctx.sampleRate);
    const samples = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; i++) samples[i] = random() * 2 - 1;
    return (this.noiseBuffer = buffer);
  }

  private play(ctx: AudioContext, buffer: AudioBuffer, gainValue: number, loop: boolean, rate = 1): Voice {
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.loop = loop;
    source.playbackRate.value = rate;
    const gain = ctx.createGain();
    gain.gain.value = gainValue;
    source.connect(gain);
    gain.connect(ctx.destination);
    source.start();
    return { source, gain };
  }

  private glide(voice: Voice, target: number, timeConstant: number): void {
    const ctx = this.ctx;
    if (ctx) voice.gain.gain.setTargetAtTime(target, ctx.currentTime, timeConstant);
  }

  private startNoise(gain: number): void {
    this.stopNoise();
    const gen = this.noiseGen;
    this.starts(async () => {
      const ctx = await this.ready();
      if (gen !== this.noiseGen) return;
      this.noise = this.play(ctx, this.makeNoise(ctx), gain, true);
    });
  }

  private stopNoise(): void {
    this.noiseGen++;
    if (this.noise) silence(this.noise);
    this.noise = null;
  }

  private startAlarm(rate: number, gain: number): void {
    this.stopAlarm();
    const gen = this.alarmGen;
    this.starts(async () => {
      const ctx = await this.ready();
      const buffer = await this.sound(ctx, this.deps.alarmUrl);
      if (gen !== this.alarmGen) return;
      this.alarm = this.play(ctx, buffer, gain, true, rate);
    });
  }

  private stopAlarm(): void {
    this.alarmGen++;
    if (this.alarm) silence(this.alarm);
    this.alarm = null;
  }

  private startTicking(): void {
    this.stopTicking();
    this.ticking = true;
    this.beat(this.tickGen);
  }

  private stopTicking(): void {
    this.tickGen++;
    this.ticking = false;
    clearTimeout(this.tickTimer);
    this.tickTimer = undefined;
  }

  /** Each beat takes its pitch, loudness and the gap to the next from the progress as it plays. */
  private beat(gen: number): void {
    if (!this.ticking || gen !== this.tickGen) return;
    this.starts(async () => {
      const ctx = await this.ready();
      const buffer = await this.sound(ctx, this.deps.tickUrl);
      if (gen !== this.tickGen) return;
      const level = this.latest;
      const rate = tickRate(level);
      const { source, gain } = this.play(ctx, buffer, tickGain(level), false, rate);
      this.beatsSounding += 1;
      let over = false;
      const ended = () => {
        if (over) return;
        over = true;
        clearTimeout(deadline);
        source.disconnect();
        gain.disconnect();
        this.beatsSounding -= 1;
        this.suspendWhenQuiet();
      };
      const deadline = setTimeout(ended, (buffer.duration / rate) * 1000 + BEAT_END_GRACE_MS);
      source.onended = ended;
      this.tickTimer = setTimeout(() => this.beat(gen), tickGapMs(level));
    });
  }
}
