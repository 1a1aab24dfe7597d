import { describe, expect, test } from 'vitest';
import { countText, countWords, formatDuration, joinRuns, textRun } from './format';
import { roundHalfUp } from './rounding';

describe('countWords', () => {
  test.each([
    ['', 0],
    ['  \n\n  \n', 0],
    ['one  two\n\nthree', 3],
    ['one\u00A0two', 2],
    ['one\u200Btwo', 1],
    ["don't", 1],
    ['well-known', 1],
    ['a \u2013 b', 3],
    ['\u3000a\u2028b\u2029c\u202Fd\u205Fe\uFEFFf\u1680g\u2005h\u000Bi\u000C', 9],
    ['\u{1F600} \u{1F600}', 2],
  ])('%j has %i words', (text, words) => {
    expect(countWords(text)).toBe(words);
  });

  test('gives the same answer when called again (no state left between calls)', () => {
    expect([countWords('a b c'), countWords('a b c')]).toEqual([3, 3]);
  });
});

describe('counting in pieces', () => {
  test.each(['', 'ab', 'a b', ' a ', 'one  two\n\nthree', 'one\u00A0two\u200Bthree', '\u{1F600}x \u3000y\uFEFF', "it's a well-known \u2013 fact"])(
    'joining the runs of any two halves of %j gives the run of the whole',
    (text) => {
      for (let cut = 0; cut <= text.length; cut++) {
        expect(joinRuns(textRun(text.slice(0, cut)), textRun(text.slice(cut)))).toEqual(textRun(text));
      }
    },
  );

  test('a text counts its words and its UTF-16 code units', () => {
    expect(countText('a\u{1F600}\n\nb')).toEqual({ words: 2, chars: 6 });
    expect(countText('')).toEqual({ words: 0, chars: 0 });
  });
});

test.each([
  [0, '0:00'],
  [7, '0:07'],
  [65, '1:05'],
  [3600, '60:00'],
  [7503, '125:03'],
])('formatDuration(%i) is %s', (seconds, text) => {
  expect(formatDuration(seconds)).toBe(text);
});

test.each([
  [2.5, 3],
  [2.4999, 2],
  [0.49999999999999994, 0],
  [7.4, 7],
])('roundHalfUp(%d) is %i', (value, rounded) => {
  expect(roundHalfUp(value)).toBe(rounded);
});
