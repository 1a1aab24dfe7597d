// Runs in New York unless TZ is set, so local and UTC dates differ around midnight.
process.env.TZ ||= 'America/New_York';
import { describe, expect, test } from 'vitest';
import { exportFileName } from './exportFileName';
import { titleOrUntitled } from './sessionTitle';

const MAY_FIRST = new Date(2024, 4, 1, 10, 0).toISOString();

describe('exportFileName', () => {
  test.each([
    ['', 'untitled_session_2024-05-01.txt'],
    ['   ', 'session_2024-05-01.txt'],
    ['Hello, World!', 'hello_world_2024-05-01.txt'],
    ['Привет', 'session_2024-05-01.txt'],
    ['Привет 1', '1_2024-05-01.txt'],
    // 49 characters whose 40th is a word gap: the cut keeps the "_" before the date's own.
    ['The quick brown fox jumps over the lazy dog again', 'the_quick_brown_fox_jumps_over_the_lazy__2024-05-01.txt'],
    ['ÉTÉ à Paris', 't_paris_2024-05-01.txt'],
    ['__Already_Snake__', 'already_snake_2024-05-01.txt'],
  ])('title %j', (title, name) => {
    expect(exportFileName(titleOrUntitled(title), MAY_FIRST, 'txt')).toBe(name);
  });

  test('a cut that ends inside a word leaves no trailing "_"', () => {
    expect(exportFileName('a'.repeat(45), MAY_FIRST, 'md')).toBe(`${'a'.repeat(40)}_2024-05-01.md`);
  });

  test.each(['txt', 'md', 'docx'] as const)('the format is the extension: %s', (format) => {
    expect(exportFileName('Notes', MAY_FIRST, format)).toBe(`notes_2024-05-01.${format}`);
  });

  test('a session begun at 23:50 local time keeps that day, whatever its UTC date', () => {
    const lateStart = new Date(2024, 3, 30, 23, 50).toISOString();
    expect(exportFileName('Night', lateStart, 'txt')).toBe('night_2024-04-30.txt');
  });
});

describe('titleOrUntitled', () => {
  test.each([
    ['', 'Untitled session'],
    ['  ', '  '],
    ['Draft', 'Draft'],
  ])('%j gives %j', (title, shown) => expect(titleOrUntitled(title)).toBe(shown));
});
