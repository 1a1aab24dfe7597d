// Theme application: the document's theme attribute and the native window frame's colour.
import type { ThemeId } from '../session/config';
import { insideHost, invoke } from '../storage/hostBridge';

/** Each theme's card surface; the frame should read as part of the page. */
export const WINDOW_COLORS: Readonly<Record<ThemeId, string>> = Object.freeze({
  light: '#FFFFFF',
  dark: '#1E1D1B',
  sepia: '#FAF4E4',
  forest: '#182018',
});

const UNKNOWN_THEME_COLOR = '#141412';

/** Any value from a hand-edited settings file must land on a colour, never on Object's members. */
export function windowColorFor(theme: unknown): string {
  return typeof theme === 'string' && Object.hasOwn(WINDOW_COLORS, theme)
    ? WINDOW_COLORS[theme as ThemeId]
    : UNKNOWN_THEME_COLOR;
}

export function applyTheme(theme: unknown): void {
  document.documentElement.setAttribute('data-theme', String(theme));
  if (!insideHost()) return;
  // The frame colour is cosmetic: a refusal leaves the old colour and is not worth a trace.
  invoke('set_window_colors', { hex: windowColorFor(theme) }).catch(() => undefined);
}
