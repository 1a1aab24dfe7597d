import { useEffect } from 'react';
import { penaltyParams } from './penaltyParams';
import { ensureShakeKeyframes } from './shakeKeyframes';

/**
 * Moves the editor area itself, so the text and every layer and card inside it shake together.
 * It draws nothing of its own.
 */
export function ShakePenalty({ p }: { p: number }) {
  const { amplitude, shakeDurationMs, shakeDeg } = penaltyParams(p);

  useEffect(() => {
    ensureShakeKeyframes();
  }, []);

  useEffect(() => {
    const wrap = document.getElementById('editor-wrap');
    if (!wrap) return;
    if (amplitude === 0) {
      wrap.style.animation = '';
      return;
    }
    wrap.style.setProperty('--sa', String(amplitude));
    wrap.style.setProperty('--sd', shakeDeg.toFixed(2));
    wrap.style.animation = `shakeDynamic ${shakeDurationMs}ms ease infinite`;
    // The custom properties stay behind on purpose: without the animation they do nothing.
    return () => {
      wrap.style.animation = '';
    };
  }, [amplitude, shakeDurationMs, shakeDeg]);

  return null;
}
