// Day boundaries depend on the machine's time zone. CI runs this folder (with session/ and
// summary/) again under other zones: TZ=America/New_York (or Asia/Tokyo, Europe/Berlin, UTC,
// Pacific/Kiritimati, Pacific/Apia)
//   npx vitest run ./records/ ./session/ ./summary/
import { describe, expect, test } from 'vitest';
import { computeStats, currentStreak, recordDays } from './streaks';
import { localDateKey } from './dateKey';
import { local, sessionAt } from './testRecords';

const NOW = local(2024, 3, 20, 18);

describe('the streak walk', () => {
  test('today, yesterday and the day before, then a gap: 3', () => {
    const list = [local(2024, 3, 15), local(2024, 3, 16), local(2024, 3, 18, 0, 5), local(2024, 3, 19, 23, 55), local(2024, 3, 20, 6)]
      .map((d) => sessionAt(d));
    expect(currentStreak(recordDays(list), NOW)).toBe(3);
  });

  test('today missing: 0, whatever the days before hold', () => {
    const list = [local(2024, 3, 17), local(2024, 3, 18), local(2024, 3, 19)].map((d) => sessionAt(d));
    expect(currentStreak(recordDays(list), NOW)).toBe(0);
  });

  test('a session started at 23:50 and saved at 00:20 belongs to the day before', () => {
    const list = [sessionAt(local(2024, 3, 19, 23, 50))];
    expect(currentStreak(recordDays(list), local(2024, 3, 20, 0, 20))).toBe(0);
    expect(currentStreak(recordDays(list), local(2024, 3, 19, 23, 59))).toBe(1);
  });

  test('runs straight through a change of daylight-saving time', () => {
    // The United States moved on 10 March 2024, Europe on 31 March; elsewhere nothing changes.
    const days = [8, 9, 10, 11, 29, 30, 31].map((d) => sessionAt(local(2024, 3, d, 0, 30)));
    expect(currentStreak(recordDays(days), local(2024, 3, 11, 0, 10))).toBe(4);
    expect(currentStreak(recordDays(days), local(2024, 3, 31, 23, 0))).toBe(3);
  });

  test('runs through both changes of daylight-saving time in a year', () => {
    // Every day from 1 March to 10 November 2024 at 00:30, an hour the autumn change repeats
    // in some zones: the spring and autumn changes of both the United States and Europe lie inside.
    const days: ReturnType<typeof sessionAt>[] = [];
    for (let day = local(2024, 3, 1, 0, 30); day <= local(2024, 11, 10, 0, 30); day = new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1, 0, 30)) {
      days.push(sessionAt(day));
    }
    expect(days).toHaveLength(255);
    expect(currentStreak(recordDays(days), local(2024, 11, 10, 23, 0))).toBe(255);
  });

  // Kiritimati went from 30 December 1994 straight to 1 January 1995, Apia from 29 December
  // 2011 to the 31st: no local time lies on the skipped date.
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
  test.each([
    ['Pacific/Kiritimati', '1994-12-31', local(1995, 1, 2, 20), 2],
    ['Pacific/Apia', '2011-12-30', local(2012, 1, 1, 20), 2],
  ])('%s skipped %s: there that date ends the streak; every date is looked up once', (skipping, skipped, now, after) => {
    // A session at noon on every local day of the two weeks up to now.
    const list = Array.from({ length: 14 }, (_, i) => sessionAt(new Date(now.getFullYear(), now.getMonth(), now.getDate() - i, 12)));
    const days = recordDays(list);
    const asked: string[] = [];
    const lookups = {
      has(day: string) {
        asked.push(day);
        if (asked.length > 30) throw new Error(`the walk does not end: ${asked.slice(-3).join(', ')}`);
        return days.has(day);
      },
    };
    const streak = currentStreak(lookups as unknown as ReadonlySet<string>, now);
    expect(new Set(asked).size).toBe(asked.length);
    if (zone === skipping) {
      expect(days.has(skipped)).toBe(false);
      expect(asked.at(-1)).toBe(skipped);
      expect(streak).toBe(after);
    } else {
      expect(streak).toBe(days.size);
    }
  });

  test('a record\u2019s day is the local date of its start', () => {
    const start = local(2024, 3, 5, 20);
    expect([...recordDays([sessionAt(start)])]).toEqual(['2024-03-05']);
    expect(localDateKey(start)).toBe('2024-03-05');
  });
});

describe('computeStats', () => {
  test('totals, the date of the last record in UTC, and the key order', () => {
    const list = [sessionAt(local(2024, 3, 19), 120), sessionAt(local(2024, 3, 20, 9), 80)];
    const stats = computeStats(list, null, NOW);
    expect(Object.keys(stats)).toEqual(['totalSessions', 'totalWords', 'currentStreak', 'longestStreak', 'lastSessionDate']);
    expect(stats).toEqual({
      totalSessions: 2, totalWords: 200, currentStreak: 2, longestStreak: 2,
      lastSessionDate: list[1].createdAt.slice(0, 10),
    });
  });

  test('a session started at 20:00 local counts for that local day; its date is the UTC one', () => {
    const start = local(2024, 3, 5, 20);
    const stats = computeStats([sessionAt(start)], null, local(2024, 3, 5, 22));
    expect(stats.currentStreak).toBe(1);
    expect(stats.lastSessionDate).toBe(start.toISOString().slice(0, 10));
    // Five hours behind UTC the session starts at 01:00 UTC on the next day.
    if (start.getTimezoneOffset() === 300) expect(stats.lastSessionDate).toBe('2024-03-06');
  });

  test.each([
    [{ longestStreak: 1 }, 3],
    [{ longestStreak: 7 }, 7],
    [null, 3],
    [{ longestStreak: 'many' }, 3],
    [[1, 2], 3],
  ])('stored %j with a current streak of 3 gives a longest streak of %i', (stored, longest) => {
    const list = [18, 19, 20].map((d) => sessionAt(local(2024, 3, d)));
    expect(computeStats(list, stored, NOW).longestStreak).toBe(longest);
  });

  test('three sessions on one day: a streak of 1 and three sessions', () => {
    const list = [8, 12, 17].map((h) => sessionAt(local(2024, 3, 20, h), 10));
    expect(computeStats(list, null, NOW)).toMatchObject({ totalSessions: 3, totalWords: 30, currentStreak: 1 });
  });

  test('an empty list and records with members missing', () => {
    expect(computeStats([], null, NOW)).toEqual({ totalSessions: 0, totalWords: 0, currentStreak: 0, longestStreak: 0, lastSessionDate: null });
    const odd = [{ id: 'x' }, { createdAt: 'not a date', wordCount: '12' }, sessionAt(local(2024, 3, 20), 5)];
    expect(computeStats(odd, null, NOW)).toMatchObject({ totalSessions: 3, totalWords: 5, currentStreak: 1 });
    expect(computeStats([{ id: 'x' }], null, NOW).lastSessionDate).toBeNull();
  });

  test('entries that are no records count for nothing; words that are no number count 0', () => {
    const record = sessionAt(local(2024, 3, 20), 5);
    const list = [null, 40, '40', [record], { ...sessionAt(local(2024, 3, 19)), wordCount: '40' }, record, true];
    expect(computeStats(list, null, NOW)).toMatchObject({
      totalSessions: 2, totalWords: 5, currentStreak: 2, lastSessionDate: record.createdAt.slice(0, 10),
    });
  });
});
