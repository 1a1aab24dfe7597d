import boomUrl from '../../assets/boom.mp3';
import { pageSounds, type DecodedSounds } from '../sound/decodedSounds';

// A context that never gets to play (one the web view keeps suspended) reports no end: it is
// closed this long after it was made, or after the sound's own length once it has started.
const START_LIMIT_MS = 5000;
const END_GRACE_MS = 1000;

/**
 * Each boom gets its own audio context, closed once the sound has played; failures are silent.
 * The boom is decoded once for the page, not once per strike.
 */
export function playBoom(sounds: DecodedSounds = pageSounds): void {
  let ctx: AudioContext | undefined;
  let closed = false;
  let limit: ReturnType<typeof setTimeout> | undefined;
  const close = () => {
    if (closed) return;
    closed = true;
    clearTimeout(limit);
    ctx?.close().catch(() => {});
  };
  (async () => {
    ctx = new AudioContext();
    limit = setTimeout(close, START_LIMIT_MS);
    if (ctx.state === 'suspended') await ctx.resume();
    const buffer = await sounds(ctx, boomUrl);
    if (closed) return;
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    source.onended = close;
    source.start();
    clearTimeout(limit);
    limit = setTimeout(close, buffer.duration * 1000 + END_GRACE_MS);
  })().catch(close);
}
