// Time-zone dependent: also run under TZ=Asia/Tokyo and TZ=America/New_York (see records/streaks.test.ts).
import { describe, expect, test } from 'vitest';
import { DEFAULT_CONFIG } from './config';
import { newSessionId, recordFileForm } from './sessionRecord';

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

describe('the stored form of a record', () => {
  const record = (config: unknown) => ({ id: '2024-05-01_a', userId: null, createdAt: '2024-05-01T10:00:00.000Z', config, wordCount: 3, text: '<p>a</p>' });
  const known = Object.keys(DEFAULT_CONFIG);
  const membersOf = (text: string) => [...text.matchAll(/^ {4}"([^"]+)":/gm)].map((match) => match[1]);

  test.each([
    ['an extra with an integer-like name', { ...DEFAULT_CONFIG, 7: 'x' }, [...known, '7']],
    ['extras of both kinds', { zeta: 1, ...DEFAULT_CONFIG, 10: 2, 2: [3] }, [...known, '2', '10', 'zeta']],
    ['known members out of order', { theme: 'dark', wordGoal: 9, extra: true }, ['wordGoal', 'theme', 'extra']],
    ['an integer-like name alone', { 0: 'only' }, ['0']],
  ])('%s: the known members first, in their order, then the others', (_name, config, order) => {
    const text = recordFileForm(record(config));
    expect(membersOf(text)).toEqual(order);
    // The same value when read back, and JSON.stringify's own lines, only in another order.
    expect(JSON.parse(text)).toEqual(record(config));
    const lines = (form: string) => form.split('\n').map((line) => line.replace(/,$/, '')).sort();
    expect(lines(text)).toEqual(lines(JSON.stringify(record(config), null, 2)));
  });

  test.each([
    ['a record of the page', record({ ...DEFAULT_CONFIG })],
    ['a configuration that is no object', record([1, { 7: 2 }])],
    ['a record without configuration', { 7: 'x', id: 'y' }],
    ['no record at all', [null, 'text', 1.5]],
  ])('%s: exactly JSON.stringify\'s file form', (_name, entry) => {
    expect(recordFileForm(entry)).toBe(JSON.stringify(entry, null, 2));
  });
});
