// Moves the penalty previews inside `target` by one clock, while the user can see them: the
// clock stops while the window is hidden or has lost the focus (the previews then stand still
// where they are) and starts again when the window is back.
import { useEffect, type RefObject } from 'react';
import { onSeenChange, windowSeen } from '../effects/windowSeen';
import { PREVIEW_TICK_MS, previewFrame, previewProperties } from './previewMotion';

export function usePreviewMotion(target: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = target.current;
    if (!element) return undefined;
    let tick = 0;
    let timer: ReturnType<typeof setInterval> | undefined;
    // All previews change in one go, written straight to the element: a tick is one frame and
    // never a redraw of the screen's components.
    const draw = () => {
      for (const [name, value] of previewProperties(previewFrame(tick))) element.style.setProperty(name, value);
    };
    const step = () => {
      tick += 1;
      draw();
    };
    const follow = () => {
      if (windowSeen()) {
        timer ??= setInterval(step, PREVIEW_TICK_MS);
      } else if (timer !== undefined) {
        clearInterval(timer);
        timer = undefined;
      }
    };
    draw();
    follow();
    const unsubscribe = onSeenChange(follow);
    return () => {
      clearInterval(timer);
      unsubscribe();
    };
  }, [target]);
}
