// The one word-counting rule and the one way the system prints a duration.

// Exactly the white-space set that separates words; U+200B (zero-width space) is not in it.
const WHITESPACE = '\\u0009-\\u000D\\u0020\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000\\uFEFF';
const WORD_RUN = new RegExp(`[^${WHITESPACE}]+`, 'g');

export function countWords(text: string): number {
  let count = 0;
  WORD_RUN.lastIndex = 0;
  while (WORD_RUN.exec(text) !== null) count++;
  return count;
}

export function formatDuration(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  return `${minutes}:${String(rest).padStart(2, '0')}`;
}
