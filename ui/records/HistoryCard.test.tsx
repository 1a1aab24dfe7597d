// Runs in New York unless TZ is set, so that local and UTC dates part around midnight.
process.env.TZ ||= 'America/New_York';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { HistoryCard } from './HistoryCard';

const at = (y: number, m: number, d: number, h = 12, min = 0) => new Date(y, m - 1, d, h, min);
const session = (when: Date, wordCount: unknown) => ({ createdAt: when.toISOString(), wordCount });

function openCard(now: Date, sessions: unknown[] = [], currentStreak = 0) {
  vi.setSystemTime(now);
  return render(<HistoryCard sessions={sessions} currentStreak={currentStreak} />);
}

const figures = () => Array.from(document.querySelectorAll('.historyStat'), (el) => el.textContent);
const barHeights = () => Array.from(document.querySelectorAll<HTMLElement>('.weekBarFill'), (el) => el.style.height);
const barWords = () => Array.from(document.querySelectorAll('.weekBarWords'), (el) => el.textContent);
const dayCells = () => Array.from(document.querySelectorAll<HTMLElement>('.monthCellDay'));
const blankCells = () => document.querySelectorAll('.monthCell:not(.monthCellDay)').length;
const cellOf = (day: number) => dayCells()[day - 1];
const showMonth = () => fireEvent.click(screen.getByRole('tab', { name: 'Month' }));
const back = (times = 1) => { for (let i = 0; i < times; i++) fireEvent.click(screen.getByRole('button', { name: 'Previous month' })); };
const monthLabel = () => document.querySelector('.monthNavLabel')?.textContent;

beforeEach(() => { vi.useFakeTimers({ toFake: ['Date'] }); });
afterEach(() => { cleanup(); vi.useRealTimers(); });

describe('HistoryCard', () => {
  test('without sessions: 2 % stubs, no numbers, plain cells, zero figures', () => {
    openCard(at(2024, 3, 14));
    expect(barHeights()).toEqual(Array(7).fill('2%'));
    expect(barWords()).toEqual(Array(7).fill(''));
    expect(figures()).toEqual(['0words', '0sessions', '0days streak']);
    showMonth();
    expect(dayCells()).toHaveLength(31);
    expect(dayCells().every((cell) => cell.getAttribute('style') === null)).toBe(true);
    expect(figures()).toEqual(['0words', '0sessions', '0days streak']);
  });

  test('the week runs from six days ago to today, with English short names', () => {
    openCard(at(2024, 3, 14));
    expect(Array.from(document.querySelectorAll('.weekBarLabel'), (el) => el.textContent)).toEqual(['Fri', 'Sat', 'Sun', 'Mon', 'Tue', 'Wed', 'Thu']);
    expect(document.querySelector('.weekBarLabelToday')?.textContent).toBe('Thu');
    expect(document.querySelectorAll('.weekBarFillToday')).toHaveLength(1);
  });

  test('1,000 and 10 words: bars of 100 % and 2 %, shades of 1 and 0.2575', () => {
    openCard(at(2024, 3, 14), [session(at(2024, 3, 12, 9), 1000), session(at(2024, 3, 14, 8), 10), session(at(2024, 2, 1), 99)]);
    expect(barHeights()).toEqual(['2%', '2%', '2%', '2%', '100%', '2%', '2%']);
    expect(barWords()).toEqual(['', '', '', '', '1,000', '', '10']);
    expect(figures()).toEqual(['1,010words', '2sessions', '0days streak']);
    showMonth();
    expect(Number(cellOf(12).style.opacity)).toBe(1);
    expect(Number(cellOf(14).style.opacity)).toBeCloseTo(0.2575, 10);
    expect(cellOf(12).style.background).toBe('var(--accent)');
    expect([cellOf(12).title, cellOf(14).title, cellOf(13).title]).toEqual(['12: 1,000 words', '14: 10 words', '13']);
  });

  // At 23:30 the UTC date is already tomorrow west of Greenwich; at 00:30 it is still
  // yesterday east of it. Either way the session belongs to its local day.
  test.each([[23, 30], [0, 30]])('a session at %i:%i local time counts on its local date', (hour, minute) => {
    const start = at(2024, 3, 13, hour, minute);
    openCard(at(2024, 3, 14, 12), [session(start, 500)]);
    expect(barWords()).toEqual(['', '', '', '', '', '500', '']);
    expect(figures()[1]).toBe('1sessions');
    showMonth();
    expect(cellOf(13).title).toBe('13: 500 words');
    expect(cellOf(13).style.opacity).toBe('1');
    expect(figures()[1]).toBe('1sessions');
  });

  test('a month whose 1st is a Saturday starts after six blank cells', () => {
    openCard(at(2024, 6, 20));
    showMonth();
    expect(monthLabel()).toBe('June 2024');
    expect(Array.from(document.querySelectorAll('.monthHeader'), (el) => el.textContent).join('')).toBe('SMTWTFS');
    expect(blankCells()).toBe(6);
    expect(dayCells()).toHaveLength(30);
  });

  test('a 28-day February starting on a Sunday fills exactly four rows', () => {
    openCard(at(2026, 3, 5));
    showMonth();
    back();
    expect(monthLabel()).toBe('February 2026');
    expect(blankCells()).toBe(0);
    expect(dayCells()).toHaveLength(28);
    expect((blankCells() + dayCells().length) / 7).toBe(4);
  });

  test('forward is disabled on the current month and returns to it', () => {
    openCard(at(2024, 3, 14));
    showMonth();
    const forward = screen.getByRole('button', { name: 'Next month' });
    expect(forward).toHaveProperty('disabled', true);
    back();
    expect(monthLabel()).toBe('February 2024');
    expect(forward).toHaveProperty('disabled', false);
    fireEvent.click(forward);
    expect(monthLabel()).toBe('March 2024');
    expect(forward).toHaveProperty('disabled', true);
  });

  test('twelve months back is the same month of the year before', () => {
    openCard(at(2024, 3, 14), [session(at(2023, 3, 2), 40)]);
    showMonth();
    back(12);
    expect(monthLabel()).toBe('March 2023');
    expect(cellOf(2).title).toBe('2: 40 words');
    expect(figures()).toEqual(['40words', '1sessions', '0days streak']);
    expect(dayCells().some((cell) => cell.classList.contains('monthCellToday') || cell.classList.contains('monthCellFuture'))).toBe(false);
  });

  test('switching to the week and back keeps the month shown', () => {
    openCard(at(2024, 3, 14));
    showMonth();
    back(2);
    fireEvent.click(screen.getByRole('tab', { name: 'Week' }));
    expect(monthLabel()).toBeUndefined();
    expect(document.querySelector('.weekChart')).not.toBeNull();
    showMonth();
    expect(monthLabel()).toBe('January 2024');
  });

  test('today is outlined, later days are faint, and a future record is shaded anyway', () => {
    openCard(at(2024, 3, 14), [session(at(2024, 3, 20), 50)]);
    showMonth();
    expect(cellOf(14).className).toBe('monthCell monthCellDay monthCellToday');
    expect(cellOf(15).className).toBe('monthCell monthCellDay monthCellFuture');
    expect(cellOf(13).className).toBe('monthCell monthCellDay');
    expect(cellOf(20).style.opacity).toBe('1');
  });

  test.each([[0, 'days streak'], [1, 'day streak'], [2, 'days streak']])('a streak of %i reads "%s"', (streak, label) => {
    openCard(at(2024, 3, 14), [], streak);
    expect(figures()[2]).toBe(`${streak}${label}`);
  });

  test('hand-edited entries that are no records are skipped; words that are no number count 0', () => {
    const good = session(at(2024, 3, 13), 120);
    const entries = [null, 7, 'text', [good], { wordCount: 50 }, { createdAt: 'soon', wordCount: 50 }, session(at(2024, 3, 13), '40'), good];
    openCard(at(2024, 3, 14), entries);
    expect(barWords()).toEqual(['', '', '', '', '', '120', '']);
    expect(figures()).toEqual(['120words', '2sessions', '0days streak']);
    showMonth();
    expect(cellOf(13).title).toBe('13: 120 words');
  });

  test('words that are no whole count (1e308 twice, 2.5, -3, 2^53) count 0: no figure reads \u221e', () => {
    const day = at(2024, 3, 13);
    openCard(at(2024, 3, 14), [1e308, 1e308, 2.5, -3, 2 ** 53, 40].map((words) => session(day, words)));
    expect(barWords()).toEqual(['', '', '', '', '', '40', '']);
    expect(figures()).toEqual(['40words', '6sessions', '0days streak']);
    showMonth();
    expect(cellOf(13).title).toBe('13: 40 words');
  });

  test.each([
    ['the United States', at(2024, 11, 3, 1, 30), at(2024, 11, 5, 1, 30)],
    ['Europe', at(2024, 10, 27, 2, 30), at(2024, 10, 29, 2, 30)],
  ])('a week across the autumn change of %s: seven days in a row, the long day counted once', (_where, longDay, now) => {
    openCard(now, [session(longDay, 90)]);
    const dates = Array.from({ length: 7 }, (_, i) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - 6 + i));
    expect(Array.from(document.querySelectorAll('.weekBarLabel'), (el) => el.textContent))
      .toEqual(dates.map((d) => d.toLocaleDateString('en', { weekday: 'short' })));
    expect(barWords()).toEqual(['', '', '', '', '90', '', '']);
    expect(figures()).toEqual(['90words', '1sessions', '0days streak']);
  });

  test('now stays fixed when the card outlives midnight; new sessions still show', () => {
    const { rerender } = openCard(at(2024, 3, 14, 23, 50));
    vi.setSystemTime(at(2024, 3, 15, 0, 10));
    rerender(<HistoryCard sessions={[session(at(2024, 3, 14, 22), 300)]} currentStreak={1} />);
    expect(document.querySelector('.weekBarLabelToday')?.textContent).toBe('Thu');
    expect(barWords()[6]).toBe('300');
    expect(figures()).toEqual(['300words', '1sessions', '1day streak']);
  });
});
