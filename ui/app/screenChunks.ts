// The writing and summary screens are chunks of their own, so that the setup screen's script
// holds only React, the store and the shell: the editor alone is about half of the page's
// script. Each chunk is requested once the screen before it has been painted, while the user
// looks at that screen, so that going on shows the next screen at once.
import { createElement, lazy, type ComponentType } from 'react';

export interface ScreenChunk<P extends object> {
  /** Draws the screen: at once when its chunk is there, else as soon as it has arrived. */
  Screen: ComponentType<P>;
  /** Requests the chunk; a chunk that failed to arrive is requested again by the next call. */
  preload: () => Promise<ComponentType<P>>;
}

export function screenChunk<P extends object>(load: () => Promise<ComponentType<P>>): ScreenChunk<P> {
  let loading: Promise<ComponentType<P>> | undefined;
  let loaded: ComponentType<P> | undefined;
  const preload = () =>
    (loading ??= load().then(
      (screen) => (loaded = screen),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  const Later = lazy(async () => ({ default: await preload() }));
  // A chunk already there is drawn directly, so the switch never shows an empty frame.
  const Screen = (props: P) => createElement(loaded ?? Later, props);
  return { Screen, preload };
}

/**
 * Runs `task` once the frame being drawn now has been painted and the page is idle; returns the
 * cancel. The web view has no idle callback, so a task queued after the frame stands for it.
 */
export function afterPaint(task: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(task, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

let warmEditor: (() => void) | undefined;

export const writingScreen = screenChunk(async () => {
  const chunk = await import('../writing/writingChunk');
  warmEditor = chunk.warmEditorCode;
  return chunk.SessionScreen;
});

/** Runs the writing screen's editor once, unseen, when its chunk has arrived ahead of time. */
export function warmWritingScreen(): void {
  warmEditor?.();
}
export const summaryScreen = screenChunk(async () => (await import('../summary/SummaryScreen')).SummaryScreen);
