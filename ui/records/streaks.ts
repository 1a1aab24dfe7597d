// Totals and day streaks, computed from the whole list at each save.
import { localDateKey } from './dateKey';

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

export function finiteOr0(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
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
  // Noon exists on every local day, daylight-saving changes included, so stepping back a
  // calendar day from it never skips or repeats a date.
  const day = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 12);
  let streak = 0;
  while (days.has(localDateKey(day))) {
    streak += 1;
    day.setDate(day.getDate() - 1);
  }
  return streak;
}

/** The current streak of whatever stats.json held; anything but a number counts as 0. */
export function currentStreakOf(stats: unknown): number {
  return finiteOr0(member(stats, 'currentStreak'));
}

/** `stored` is whatever stats.json held (or null); only its longest streak is carried over. */
export function computeStats(list: readonly unknown[], stored: unknown, now: Date): Stats {
  const records = list.filter(isRecord);
  const last = records.length > 0 ? member(records[records.length - 1], 'createdAt') : undefined;
  const streak = currentStreak(recordDays(records), now);
  return {
    totalSessions: records.length,
    totalWords: records.reduce<number>((sum, record) => sum + finiteOr0(member(record, 'wordCount')), 0),
    currentStreak: streak,
    longestStreak: Math.max(finiteOr0(member(stored, 'longestStreak')), streak),
    lastSessionDate: typeof last === 'string' ? last.slice(0, 10) : null,
  };
}
