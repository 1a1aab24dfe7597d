// Words per day for the last week or any earlier month, with the day streak. The card stores
// nothing: it draws the sessions it is handed, and "now" stays where it was when it opened.
import { useMemo, useState } from 'react';
import {
  barPercent, historySessions, monthDays, monthTitle, rangeFigures, shadeOpacity, weekDays, wordsByDay,
  type MonthDay, type WeekDay,
} from './historyDays';
import './HistoryCard.css';

export interface HistoryCardProps {
  /** The stored list as it is: whatever a hand-edited file holds. */
  sessions: readonly unknown[];
  currentStreak: number;
}

type Tab = 'week' | 'month';

const TABS: readonly { id: Tab; label: string }[] = [
  { id: 'week', label: 'Week' },
  { id: 'month', label: 'Month' },
];

// Weeks start on Sunday whatever the locale.
const WEEK_HEADER = ['S', 'M', 'T', 'W', 'T', 'F', 'S'];

const grouped = (n: number) => n.toLocaleString();

export function HistoryCard({ sessions: stored, currentStreak }: HistoryCardProps) {
  const [now] = useState(() => new Date());
  const [tab, setTab] = useState<Tab>('week');
  const [offset, setOffset] = useState(0);
  const sessions = useMemo(() => historySessions(stored), [stored]);
  const words = useMemo(() => wordsByDay(sessions), [sessions]);
  const week = useMemo(() => weekDays(now, words), [now, words]);
  const month = useMemo(() => monthDays(now, offset, words), [now, offset, words]);
  const figures = tab === 'week' ? rangeFigures(week, sessions) : rangeFigures(month, sessions);

  return (
    <div className="card historyCard">
      <div className="historyHeader">
        <span className="sectionLabel">History</span>
        <div className="historyTabs" role="tablist">
          {TABS.map(({ id, label }) => (
            <button key={id} type="button" role="tab" aria-selected={tab === id}
              className={tab === id ? 'historyTab historyTabActive' : 'historyTab'} onClick={() => setTab(id)}>
              {label}
            </button>
          ))}
        </div>
      </div>
      {tab === 'month' && (
        <div className="monthNav">
          <button type="button" className="monthNavBtn" aria-label="Previous month" onClick={() => setOffset((o) => o - 1)}>
            <Chevron points="7.5,2 4,6 7.5,10" />
          </button>
          <span className="monthNavLabel">{monthTitle(now, offset)}</span>
          <button type="button" className="monthNavBtn" aria-label="Next month" disabled={offset === 0}
            onClick={() => setOffset((o) => Math.min(0, o + 1))}>
            <Chevron points="4.5,2 8,6 4.5,10" />
          </button>
        </div>
      )}
      <div className="historySummary">
        <Figure value={grouped(figures.words)} label="words" />
        <Figure value={String(figures.sessions)} label="sessions" />
        <Figure value={String(currentStreak)} label={currentStreak === 1 ? 'day streak' : 'days streak'} />
      </div>
      {tab === 'week' ? <WeekChart days={week} max={figures.max} /> : <MonthGrid days={month} max={figures.max} />}
    </div>
  );
}

function Figure({ value, label }: { value: string; label: string }) {
  return (
    <div className="historyStat">
      <span className="historyStatVal">{value}</span>
      <span className="historyStatLbl">{label}</span>
    </div>
  );
}

function WeekChart({ days, max }: { days: WeekDay[]; max: number }) {
  return (
    <div className="weekChart">
      {days.map((day) => (
        <div key={day.date} className="weekBarItem">
          <div className="weekBarTop">
            <div className="weekBarWords">{day.words > 0 ? grouped(day.words) : ''}</div>
            <div className="weekBarSpace">
              <div className={day.isToday ? 'weekBarFill weekBarFillToday' : 'weekBarFill'}
                style={{ height: `${barPercent(day.words, max)}%` }} />
            </div>
          </div>
          <div className={day.isToday ? 'weekBarLabel weekBarLabelToday' : 'weekBarLabel'}>{day.label}</div>
        </div>
      ))}
    </div>
  );
}

function MonthGrid({ days, max }: { days: MonthDay[]; max: number }) {
  const blanks = days[0].dayOfWeek;
  return (
    <div className="monthGrid">
      {WEEK_HEADER.map((letter, index) => <div key={`h${index}`} className="monthHeader">{letter}</div>)}
      {Array.from({ length: blanks }, (_, index) => <div key={`b${index}`} className="monthCell" />)}
      {days.map((day) => (
        <div key={day.date} title={day.words > 0 ? `${day.day}: ${grouped(day.words)} words` : String(day.day)}
          className={['monthCell', 'monthCellDay', day.isToday && 'monthCellToday', day.isFuture && 'monthCellFuture'].filter(Boolean).join(' ')}
          // Set on the cell itself, the shade outranks the future style's faintness.
          style={day.words > 0 ? { background: 'var(--accent)', opacity: shadeOpacity(day.words, max) } : undefined} />
      ))}
    </div>
  );
}

function Chevron({ points }: { points: string }) {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" fill="none" stroke="currentColor" strokeWidth="1.5"
      strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <polyline points={points} />
    </svg>
  );
}
