// The history card's calendar arithmetic. Days are local calendar days; "now" is handed in
// so that the card can fix it once and tests can fix it anywhere.
import { localDateKey } from './dateKey';
import { countOr0, isRecord } from './streaks';

/** What the card needs of a stored session: the local day it started on, and its words. */
export interface HistorySession {
  day: string;
  wordCount: number;
}

/**
 * The stored list as the card counts it: entries that are no records are skipped, a start that
 * is no time gives no day, and words that are not a whole number count as 0.
 */
export function historySessions(list: readonly unknown[]): HistorySession[] {
  const sessions: HistorySession[] = [];
  for (const entry of list) {
    if (!isRecord(entry)) continue;
    const instant = typeof entry.createdAt === 'string' ? Date.parse(entry.createdAt) : NaN;
    if (!Number.isFinite(instant)) continue;
    sessions.push({ day: localDateKey(instant), wordCount: countOr0(entry.wordCount) });
  }
  return sessions;
}

export interface WeekDay {
  label: string;
  date: string;
  words: number;
  isToday: boolean;
}

export interface MonthDay {
  day: number;
  date: string;
  words: number;
  dayOfWeek: number;
  isToday: boolean;
  isFuture: boolean;
}

export interface RangeFigures {
  max: number;
  words: number;
  sessions: number;
}

export function wordsByDay(sessions: readonly HistorySession[]): Map<string, number> {
  const words = new Map<string, number>();
  for (const { day, wordCount } of sessions) words.set(day, (words.get(day) ?? 0) + wordCount);
  return words;
}

/** The seven days up to today, oldest first, each at now's clock time. */
export function weekDays(now: Date, words: Map<string, number>): WeekDay[] {
  const today = localDateKey(now);
  return Array.from({ length: 7 }, (_, index) => {
    const day = new Date(now);
    day.setDate(now.getDate() - (6 - index));
    const date = localDateKey(day);
    return { label: day.toLocaleDateString('en', { weekday: 'short' }), date, words: words.get(date) ?? 0, isToday: date === today };
  });
}

/** The first day of the month `offset` months from now's (0 this month, -1 the one before). */
export function monthStart(now: Date, offset: number): Date {
  return new Date(now.getFullYear(), now.getMonth() + offset, 1);
}

// Formatted per call rather than by a module-level formatter, which would keep the time zone
// of the moment the module loaded.
export function monthTitle(now: Date, offset: number): string {
  return monthStart(now, offset).toLocaleDateString('en', { month: 'long', year: 'numeric' });
}

export function monthDays(now: Date, offset: number, words: Map<string, number>): MonthDay[] {
  const first = monthStart(now, offset);
  const year = first.getFullYear();
  const month = first.getMonth();
  const length = new Date(year, month + 1, 0).getDate();
  const today = localDateKey(now);
  return Array.from({ length }, (_, index) => {
    const midnight = new Date(year, month, index + 1);
    const date = localDateKey(midnight);
    return {
      day: index + 1,
      date,
      words: words.get(date) ?? 0,
      dayOfWeek: midnight.getDay(),
      isToday: date === today,
      isFuture: midnight.getTime() > now.getTime(),
    };
  });
}

export function rangeFigures(days: readonly { date: string; words: number }[], sessions: readonly HistorySession[]): RangeFigures {
  const dates = new Set(days.map((day) => day.date));
  return {
    max: Math.max(1, ...days.map((day) => day.words)),
    words: days.reduce((sum, day) => sum + day.words, 0),
    sessions: sessions.filter((session) => dates.has(session.day)).length,
  };
}

/** A day without words still shows a stub; the best day fills the bar space. */
export function barPercent(words: number, max: number): number {
  return Math.max(2, Math.round((words / max) * 100));
}

/** No shaded day is fainter than a quarter; the best day of the month is fully opaque. */
export function shadeOpacity(words: number, max: number): number {
  return 0.25 + (words / max) * 0.75;
}
