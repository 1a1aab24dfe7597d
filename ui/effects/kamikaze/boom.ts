import boomUrl from '../../assets/boom.mp3';
import { pageSounds, type DecodedSounds } from '../sound/decodedSounds';

// A context that never gets to play (one the web view keeps suspended) reports no end: a boom
// counts as over this long after it was asked for, or a second after its own length once it
// has started.
const START_LIMIT_MS = 5000;
const END_GRACE_MS = 1000;

export interface BoomPlayer {
  /** Plays the boom once at full volume, without waiting; failures are silent. */
  play(): void;
  /** The bomb has gone: a boom still sounding plays to its end, then the context closes. */
  release(): void;
}

/**
 * The booms of one word bomb. They share one audio context, made at the first boom, suspended
 * while no boom sounds (so it costs nothing between strikes) and closed once the bomb has gone
 * and its last boom has ended. A context of its own for every boom made a long kamikaze session
 * grow: the web view keeps a little memory of every context it has ever made. The boom is
 * decoded once for the page, not once per strike.
 */
export function boomPlayer(sounds: DecodedSounds = pageSounds): BoomPlayer {
  let context: AudioContext | null = null;
  let sounding = 0;
  let released = false;
  // The latest suspension: a boom waits for it before resuming, or it would be silenced.
  let quieting: Promise<void> = Promise.resolve();

  const rest = () => {
    if (sounding > 0 || !context) return;
    if (released) {
      context.close().catch(() => {});
      context = null;
    } else if (context.state === 'running') {
      quieting = context.suspend().catch(() => {});
    }
  };

  return {
    play() {
      if (released) return;
      sounding += 1;
      let over = false;
      let limit: ReturnType<typeof setTimeout> | undefined;
      const end = () => {
        if (over) return;
        over = true;
        clearTimeout(limit);
        sounding -= 1;
        rest();
      };
      limit = setTimeout(end, START_LIMIT_MS);
      (async () => {
        const ctx = (context ??= new AudioContext());
        await quieting;
        if (ctx.state === 'suspended') await ctx.resume();
        const buffer = await sounds(ctx, boomUrl);
        if (over) return;
        const source = ctx.createBufferSource();
        source.buffer = buffer;
        source.connect(ctx.destination);
        source.onended = end;
        source.start();
        clearTimeout(limit);
        limit = setTimeout(end, buffer.duration * 1000 + END_GRACE_MS);
      })().catch(end);
    },
    release() {
      released = true;
      rest();
    },
  };
}
