// Whether the writer can see the window now: shown, and holding the focus. Pictures that move
// only to be looked at stand still while it is not; `onSeenChange` tells when that changes.
export function windowSeen(): boolean {
  return document.visibilityState === 'visible' && document.hasFocus();
}

/** Calls `listener` at every change of focus or visibility; returns the unsubscribe. */
export function onSeenChange(listener: () => void): () => void {
  window.addEventListener('focus', listener);
  window.addEventListener('blur', listener);
  document.addEventListener('visibilitychange', listener);
  return () => {
    window.removeEventListener('focus', listener);
    window.removeEventListener('blur', listener);
    document.removeEventListener('visibilitychange', listener);
  };
}
