// Small rules of what the writing screen shows, kept apart so they can be checked alone.
import { formatDuration } from '../session/format';

/** "sans" and anything unknown inherit the page font, so nothing is set for them. */
export function editorFontFamily(fontFamily: unknown): string | undefined {
  if (fontFamily === 'serif') return 'Georgia, serif';
  if (fontFamily === 'mono') return 'Consolas, monospace';
  return undefined;
}

export function wordsLabel(words: number, wordGoal: unknown): string {
  return `${words} / ${wordGoal}`;
}

/** Minutes are not wrapped at an hour: 75 minutes read 75:00. */
export function elapsedLabel(elapsed: number): string {
  return formatDuration(elapsed);
}

export function streakLabel(days: number): string {
  return `${days} ${days === 1 ? 'day' : 'days'}`;
}
