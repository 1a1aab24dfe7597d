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

// Nothing read back is validated, so a hand-edited record may lack any member.
function member(record: unknown, name: string): unknown {
  return record !== null && typeof record === 'object' ? (record as Record<string, unknown>)[name] : undefined;
}

function finiteOr0(value: unknown): number {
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

/** `stored` is whatever stats.json held (or null); only its longest streak is carried over. */
export function computeStats(list: readonly unknown[], stored: unknown, now: Date): Stats {
  const last = list.length > 0 ? member(list[list.length - 1], 'createdAt') : undefined;
  const streak = currentStreak(recordDays(list), now);
  return {
    totalSessions: list.length,
    totalWords: list.reduce<number>((sum, record) => sum + finiteOr0(member(record, 'wordCount')), 0),
    currentStreak: streak,
    longestStreak: Math.max(finiteOr0(member(stored, 'longestStreak')), streak),
    lastSessionDate: typeof last === 'string' ? last.slice(0, 10) : null,
  };
}
