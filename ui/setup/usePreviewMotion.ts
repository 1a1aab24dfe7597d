// The penalty previews inside `target` move by their keyframe animations while the user can
// see them: while the window is hidden or has lost the focus the element carries `data-still`,
// which pauses every preview where it stands, and they go on from there when the window is back.
import { useEffect, type RefObject } from 'react';
import { onSeenChange, windowSeen } from '../effects/windowSeen';

export function usePreviewMotion(target: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = target.current;
    if (!element) return undefined;
    const follow = () => element.toggleAttribute('data-still', !windowSeen());
    follow();
    return onSeenChange(follow);
  }, [target]);
}
