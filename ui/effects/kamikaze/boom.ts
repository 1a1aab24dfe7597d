import boomUrl from '../../assets/boom.mp3';

/** Each boom gets its own audio context, closed once the sound has played; failures are silent. */
export function playBoom(): void {
  let ctx: AudioContext | undefined;
  const close = () => ctx?.close().catch(() => {});
  (async () => {
    ctx = new AudioContext();
    const bytes = await (await fetch(boomUrl)).arrayBuffer();
    const buffer = await ctx.decodeAudioData(bytes);
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.connect(ctx.destination);
    source.onended = close;
    source.start();
  })().catch(close);
}
