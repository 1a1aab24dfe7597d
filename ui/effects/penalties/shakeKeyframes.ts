// The keyframes read the amplitude and angle from custom properties on the editor area, so a
// change of danger only rewrites two properties and the animation line, never the keyframes.

export const SHAKE_STYLE_ID = 'shake-dynamic';

const SHAKE_KEYFRAMES = `@keyframes shakeDynamic {
  0%, 100% { transform: translate(0px, 0px) rotate(0deg); }
  25% { transform: translate(calc(var(--sa) * -1px), calc(var(--sa) * -0.3px)) rotate(calc(var(--sd) * -1deg)); }
  50% { transform: translate(calc(var(--sa) * 0.6px), calc(var(--sa) * 0.3px)) rotate(calc(var(--sd) * 0.6deg)); }
  75% { transform: translate(calc(var(--sa) * 1px), calc(var(--sa) * -0.2px)) rotate(calc(var(--sd) * 1deg)); }
}`;

/** Added once for the life of the page, however many sessions and ramps follow. */
export function ensureShakeKeyframes(doc: Document = document): void {
  if (doc.getElementById(SHAKE_STYLE_ID)) return;
  const style = doc.createElement('style');
  style.id = SHAKE_STYLE_ID;
  style.textContent = SHAKE_KEYFRAMES;
  doc.head.appendChild(style);
}
