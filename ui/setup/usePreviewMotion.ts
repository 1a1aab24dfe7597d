// Moves the penalty previews inside `target` by one clock, while the user can see them: the
// clock stops while the window is hidden or has lost the focus (the previews then stand still
// where they are) and starts again when the window is back.
import { useEffect, type RefObject } from 'react';
import { onSeenChange, windowSeen } from '../effects/windowSeen';
import { PREVIEW_CYCLE, PREVIEW_TICK_MS, previewRules } from './previewMotion';

export const PREVIEW_FRAME_ATTRIBUTE = 'data-preview-frame';

export function usePreviewMotion(target: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = target.current;
    if (!element) return undefined;
    // The frames are rules of a sheet made once for the previews; each tick names one of them,
    // so all previews change in one go and a tick is one frame, never a redraw of components.
    const sheet = document.createElement('style');
    sheet.textContent = previewRules("[data-screen='setup'] .penaltyGrid");
    document.head.append(sheet);
    let tick = 0;
    let timer: ReturnType<typeof setInterval> | undefined;
    const draw = () => element.setAttribute(PREVIEW_FRAME_ATTRIBUTE, String(tick % PREVIEW_CYCLE));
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
      sheet.remove();
    };
  }, [target]);
}
