import { expect, test } from 'vitest';
import { editorFontFamily, elapsedLabel, streakLabel, wordsLabel } from './sessionLabels';

test.each([
  ['serif', 'Georgia, serif'],
  ['mono', 'Consolas, monospace'],
  ['sans', undefined],
  ['cursive', undefined],
  [undefined, undefined],
])('font %s gives the editor %s', (font, family) => {
  expect(editorFontFamily(font)).toBe(family);
});

test.each([
  [0, '0 days'],
  [1, '1 day'],
  [2, '2 days'],
  [21, '21 days'],
])('a streak of %i reads %s', (days, text) => {
  expect(streakLabel(days)).toBe(text);
});

test('the words label goes on counting past the goal', () => {
  expect(wordsLabel(620, 500)).toBe('620 / 500');
});

test('the elapsed label does not wrap minutes at the hour', () => {
  expect(elapsedLabel(187)).toBe('3:07');
  expect(elapsedLabel(75 * 60 + 5)).toBe('75:05');
});
