import { expect, test } from 'vitest';
import { sliderPosition, valueText } from './setupRules';
import { FONT_SIZE_RANGE, GRACE_RANGE, TIME_LIMIT_RANGE, WORD_GOAL_RANGE } from './setupTables';

test.each([
  { range: WORD_GOAL_RANGE, value: 333, thumb: 350 },
  { range: WORD_GOAL_RANGE, value: 324, thumb: 300 },
  { range: WORD_GOAL_RANGE, value: 325, thumb: 350 },
  { range: WORD_GOAL_RANGE, value: 50, thumb: 100 },
  { range: WORD_GOAL_RANGE, value: 9000, thumb: 5000 },
  { range: WORD_GOAL_RANGE, value: '700', thumb: 700 },
  { range: WORD_GOAL_RANGE, value: 'lots', thumb: 2550 },
  { range: TIME_LIMIT_RANGE, value: 27.5, thumb: 30 },
  { range: TIME_LIMIT_RANGE, value: 0, thumb: 5 },
  { range: GRACE_RANGE, value: 7.5, thumb: 8 },
  { range: FONT_SIZE_RANGE, value: 30, thumb: 24 },
])('a stored $value puts the thumb at $thumb', ({ range, value, thumb }) => {
  expect(sliderPosition(value, range)).toBe(thumb);
});

test.each([
  { value: 333, text: '333' },
  { value: '500', text: '500' },
  { value: null, text: 'null' },
  { value: { a: 1 }, text: '{"a":1}' },
])('the value text of $value is $text', ({ value, text }) => {
  expect(valueText(value)).toBe(text);
});
