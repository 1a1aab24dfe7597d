// Totals and day streaks, computed from the whole list at each save.
import { dateKey, localDateKey } from './dateKey';

/** Key order is the order of stats.json. */
export interface Stats {
  totalSessions: number;
  totalWords: number;
  currentStreak: number;
  longestStreak: number;
  lastSessionDate: string | null;
}

export const DEFAULT_STATS: Readonly<Stats> = Object.freeze({
  totalSessions: 0,
  totalWords: 0,
  currentStreak: 0,
  longestStreak: 0,
  lastSessionDate: null,
});

/**
 * Nothing read back is validated, so a hand-edited list may hold entries that are no records at
 * all (null, a number, a list): they stay in the file but count for nothing anywhere.
 */
export function isRecord(entry: unknown): entry is Record<string, unknown> {
  return entry !== null && typeof entry === 'object' && !Array.isArray(entry);
}

// A record may lack any member, or hold text where a number belongs: such a member counts as 0.
function member(record: unknown, name: string): unknown {
  return isRecord(record) ? record[name] : undefined;
}

/**
 * Counts (words, days) are whole numbers: anything else a hand edit leaves (text, 2.5, -3,
 * 1e308, which would sum to Infinity and be stored as null) counts as 0.
 */
export function countOr0(value: unknown): number {
  return Number.isSafeInteger(value) && (value as number) >= 0 ? (value as number) + 0 : 0;
}

/** A record's day is the local calendar day on which its session started. */
export function recordDays(list: readonly unknown[]): Set<string> {
  const days = new Set<string>();
  for (const record of list) {
    const createdAt = member(record, 'createdAt');
    const instant = typeof createdAt === 'string' ? Date.parse(createdAt) : NaN;
    if (Number.isFinite(instant)) days.add(localDateKey(instant));
  }
  return days;
}

/** Consecutive days in the set, counted back from the local day of `now`; 0 when today is missing. */
export function currentStreak(days: ReadonlySet<string>, now: Date): number {
  // Steps by calendar date, with no clock time and no time zone: a zone that skipped a date
  // (Pacific/Apia left out 30 December 2011) has no local time on it, and a step back from
  // the next day's noon would land on that next day again. A skipped date holds no record,
  // so it ends the streak, and every step goes one date further back.
  const date = new Date(0);
  date.setUTCFullYear(now.getFullYear(), now.getMonth(), now.getDate());
  let streak = 0;
  while (days.has(dateKey(date.getUTCFullYear(), date.getUTCMonth(), date.getUTCDate()))) {
    streak += 1;
    date.setUTCDate(date.getUTCDate() - 1);
  }
  return streak;
}

/** The current streak of whatever stats.json held; anything but a whole number counts as 0. */
export function currentStreakOf(stats: unknown): number {
  return countOr0(member(stats, 'currentStreak'));
}

/** `stored` is whatever stats.json held (or null); only its longest streak is carried over. */
export function computeStats(list: readonly unknown[], stored: unknown, now: Date): Stats {
  const records = list.filter(isRecord);
  const last = records.length > 0 ? member(records[records.length - 1], 'createdAt') : undefined;
  const streak = currentStreak(recordDays(records), now);
  return {
    totalSessions: records.length,
    totalWords: records.reduce<number>((sum, record) => sum + countOr0(member(record, 'wordCount')), 0),
    currentStreak: streak,
    longestStreak: Math.max(countOr0(member(stored, 'longestStreak')), streak),
    lastSessionDate: typeof last === 'string' ? last.slice(0, 10) : null,
  };
}
