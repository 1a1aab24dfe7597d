// Time-zone dependent: also run under TZ=Asia/Tokyo and TZ=America/New_York (see records/streaks.test.ts).
import { expect, test } from 'vitest';
import { newSessionId } from './sessionRecord';

test.each([
  [0.5, '2024-05-01_i'],
  [0.123456789, '2024-05-01_4fzzz'],
  [0, '2024-05-01_'],
])('random %d gives %s', (random, id) => {
  expect(newSessionId(new Date('2024-05-01T12:00:00Z'), random)).toBe(id);
});

test('ids carry the UTC date of the moment, not the local one', () => {
  // 00:30 local time: in a zone ahead of UTC this is still the previous UTC day.
  const opened = new Date(2024, 4, 1, 0, 30);
  const id = newSessionId(opened, 0.5);
  expect(id.slice(0, 10)).toBe(opened.toISOString().slice(0, 10));
  if (opened.getTimezoneOffset() < 0) expect(id.slice(0, 10)).toBe('2024-04-30');
});

test('without arguments: today in UTC, an underscore and up to five base-36 digits', () => {
  expect(newSessionId()).toMatch(new RegExp(`^${new Date().toISOString().slice(0, 10)}_[0-9a-z]{0,5}$`));
});
