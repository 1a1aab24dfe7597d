// The one word-counting rule and the one way the system prints a duration.

// Exactly the white-space set that separates words: U+0009 to U+000D, U+0020, U+00A0, U+1680,
// U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000 and U+FEFF. U+200B (zero-width space)
// is not in it.
function isWideSpace(code: number): boolean {
  return (
    code === 0x00a0 || code === 0x1680 || (code >= 0x2000 && code <= 0x200a) || code === 0x2028 ||
    code === 0x2029 || code === 0x202f || code === 0x205f || code === 0x3000 || code === 0xfeff
  );
}

function isSpace(code: number): boolean {
  return code <= 0x20 ? code === 0x20 || (code >= 0x09 && code <= 0x0d) : code >= 0x00a0 && isWideSpace(code);
}

/** The word and character counts of a plain text; characters are UTF-16 code units. */
export interface TextCount {
  words: number;
  chars: number;
}

/**
 * A stretch of text as far as counting goes: its counts and whether it begins and ends inside a
 * word. Two stretches join into the counts of their concatenation without reading them again,
 * which lets the editor count a long document from the unchanged parts' earlier counts.
 */
export interface TextRun extends TextCount {
  startsInWord: boolean;
  endsInWord: boolean;
}

export const EMPTY_RUN: TextRun = Object.freeze({ words: 0, chars: 0, startsInWord: false, endsInWord: false });

/**
 * Walks the characters once: a regular expression over a long text is many times slower in the
 * web view. A word is a maximal run of characters outside the white-space set.
 */
export function textRun(text: string): TextRun {
  let words = 0;
  let inWord = false;
  for (let i = 0; i < text.length; i++) {
    if (isSpace(text.charCodeAt(i))) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      words++;
    }
  }
  if (text.length === 0) return EMPTY_RUN;
  return { words, chars: text.length, startsInWord: !isSpace(text.charCodeAt(0)), endsInWord: inWord };
}

/** The run of `a` followed by `b`: a word that crosses the join is one word. */
export function joinRuns(a: TextRun, b: TextRun): TextRun {
  if (a.chars === 0) return b;
  if (b.chars === 0) return a;
  return {
    words: a.words + b.words - (a.endsInWord && b.startsInWord ? 1 : 0),
    chars: a.chars + b.chars,
    startsInWord: a.startsInWord,
    endsInWord: b.endsInWord,
  };
}

/** The number of maximal runs of non-white-space characters. */
export function countWords(text: string): number {
  return textRun(text).words;
}

export function countText(text: string): TextCount {
  const { words, chars } = textRun(text);
  return { words, chars };
}

export function formatDuration(seconds: number): string {
  const minutes = Math.floor(seconds / 60);
  const rest = seconds % 60;
  return `${minutes}:${String(rest).padStart(2, '0')}`;
}
