// The two stings of the writing screen (goal and defeat). They share one audio context of
// their own, made at a sting and closed once no sting is playing any more, so the context does
// not stay open for the rest of the session; the next sting makes a new one. A sting playing
// when the screen goes plays to its end. Sound is best effort: every failure stays silent.
import { pageSounds, type DecodedSounds } from '../effects/sound/decodedSounds';

// A sting whose end is never reported (a context that cannot play) counts as ended this long
// after its own length.
const END_GRACE_MS = 1000;

export interface StingContext {
  context: AudioContext | null;
  /** Stings started and not yet ended (or failed); the context is closed at zero. */
  busy: number;
  /** The screen has gone: a sting still playing plays to its end, and no new one is made. */
  released: boolean;
  /** Decoded once for the page: every decoding costs the web view a thread for good. */
  sounds: DecodedSounds;
}

export function newStingContext(sounds: DecodedSounds = pageSounds): StingContext {
  return { context: null, busy: 0, released: false, sounds };
}

function settle(stings: StingContext) {
  stings.busy -= 1;
  if (stings.busy === 0) closeQuietly(stings);
}

function closeQuietly(stings: StingContext) {
  const context = stings.context;
  stings.context = null;
  if (context && context.state !== 'closed') context.close().catch(() => {});
}

/** Fetches, decodes and plays one sound once at full volume; never rejects. */
export async function playSting(url: string, stings: StingContext): Promise<void> {
  if (stings.released) return;
  stings.busy += 1;
  let started = false;
  try {
    if (!stings.context || stings.context.state === 'closed') stings.context = new AudioContext();
    const context = stings.context;
    if (context.state === 'suspended') await context.resume();
    const buffer = await stings.sounds(context, url);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    let over = false;
    const ended = () => {
      if (over) return;
      over = true;
      clearTimeout(deadline);
      settle(stings);
    };
    const deadline = setTimeout(ended, buffer.duration * 1000 + END_GRACE_MS);
    source.onended = ended;
    source.start();
    started = true;
  } catch {
    // A sting that cannot be made, fetched, decoded or played is simply not heard.
  } finally {
    if (!started) settle(stings);
  }
}

/** At unmount: a sting still playing plays to its end, then the context goes. */
export function releaseStings(stings: StingContext): void {
  stings.released = true;
  if (stings.busy === 0) closeQuietly(stings);
}
