// The writing and summary screens are chunks of their own, so that the setup screen's script
// holds only React, the store and the shell: the editor alone is about half of the page's
// script. Each chunk is requested once the screen before it has been painted, while the user
// looks at that screen, so that going on shows the next screen at once. The shell switches to a
// screen only once its chunk is there: until then the screen that is up stays, so no frame is
// ever drawn without a screen.
import { createElement, type ComponentType } from 'react';

/** Waits before the second and the third request of a chunk that could not be fetched. */
export const CHUNK_RETRY_DELAYS_MS = [250, 1000] as const;

export interface ScreenChunk<P extends object> {
  /** Draws the screen; only once its chunk is there (`ready`). */
  Screen: ComponentType<P>;
  /** Whether the chunk has arrived, so the screen can be drawn at once. */
  ready: () => boolean;
  /**
   * Requests the chunk, again after each failure while the retry delays last, and resolves once
   * it has arrived; rejects with the last failure. Calls while a request is under way share it;
   * a call after a rejection starts anew.
   */
  preload: () => Promise<ComponentType<P>>;
}

const pause = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

export function screenChunk<P extends object>(load: () => Promise<ComponentType<P>>): ScreenChunk<P> {
  let loading: Promise<ComponentType<P>> | undefined;
  let loaded: ComponentType<P> | undefined;
  const attempt = async (): Promise<ComponentType<P>> => {
    for (const delay of CHUNK_RETRY_DELAYS_MS) {
      try {
        return await load();
      } catch {
        // A page served by a plain web server may answer a chunk with an error for a while.
        await pause(delay);
      }
    }
    return load();
  };
  const preload = () =>
    (loading ??= attempt().then(
      (screen) => (loaded = screen),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  const Screen = (props: P) => {
    if (!loaded) throw new Error('a screen was drawn before its chunk arrived');
    return createElement(loaded, props);
  };
  return { Screen, ready: () => loaded !== undefined, preload };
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
