// Sounds decoded once for the life of the page. The web view keeps a thread and a descriptor for
// every decoding it has done, even after the context that decoded closes, so decoding a sound
// again for every play made the page grow for as long as it ran. A decoded buffer belongs to no
// context: any context plays it.

export type FetchBytes = (url: string) => Promise<ArrayBuffer>;

/** The decoded sound of `url`, decoded by `context` the first time; only a decoded sound is kept. */
export type DecodedSounds = (context: BaseAudioContext, url: string) => Promise<AudioBuffer>;

const fetchFromPage: FetchBytes = async (url) => (await fetch(url)).arrayBuffer();

export function decodedSounds(fetchBytes: FetchBytes = fetchFromPage): DecodedSounds {
  const sounds = new Map<string, Promise<AudioBuffer>>();
  return (context, url) => {
    let sound = sounds.get(url);
    if (!sound) {
      const pending = fetchBytes(url).then((bytes) => context.decodeAudioData(bytes));
      // Concurrent plays share the one fetch; a failed one is tried afresh by the next play.
      pending.catch(() => {
        if (sounds.get(url) === pending) sounds.delete(url);
      });
      sounds.set(url, pending);
      sound = pending;
    }
    return sound;
  };
}

/** The page's own: every sound of every screen. */
export const pageSounds: DecodedSounds = decodedSounds();
