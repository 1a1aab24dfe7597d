// The two stings of the writing screen (goal and defeat). They share one audio context of
// their own, made at the first sting. Sound is best effort: every failure stays silent.

export interface StingContext {
  context: AudioContext | null;
  /** Stings started and not yet ended (or failed); the context is closed only at zero. */
  busy: number;
  /** The screen has gone: close the context as soon as no sting needs it any more. */
  released: boolean;
}

export function newStingContext(): StingContext {
  return { context: null, busy: 0, released: false };
}

function settle(stings: StingContext) {
  stings.busy -= 1;
  if (stings.released && stings.busy === 0) closeQuietly(stings);
}

function closeQuietly(stings: StingContext) {
  const context = stings.context;
  stings.context = null;
  if (context && context.state !== 'closed') context.close().catch(() => {});
}

/** Fetches, decodes and plays one sound once at full volume; never rejects. */
export async function playSting(url: string, stings: StingContext): Promise<void> {
  stings.busy += 1;
  let started = false;
  try {
    if (!stings.context || stings.context.state === 'closed') stings.context = new AudioContext();
    const context = stings.context;
    if (context.state === 'suspended') await context.resume();
    const reply = await fetch(url);
    const buffer = await context.decodeAudioData(await reply.arrayBuffer());
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.onended = () => settle(stings);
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
