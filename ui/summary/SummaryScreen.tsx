// The result of the session that has just ended, its history, and the way back to the setup.
import { HistoryCard } from '../records/HistoryCard';
import { useUnsavedSession } from '../records/useUnsavedSession';
import { formatDuration } from '../session/format';
import type { SessionRecord } from '../session/sessionRecord';
import { useAppStore } from '../shell/store';
import { ExportCard } from './ExportCard';
import { PaceCard } from './PaceCard';
import { detailRows, goalReached } from './summaryFigures';
import { TitleEditor } from './TitleEditor';
import { useStoredHistory } from './useStoredHistory';
import './SummaryScreen.css';

export interface SummaryScreenProps {
  onNewSession: () => void;
}

export function SummaryScreen({ onNewSession }: SummaryScreenProps) {
  const record = useAppStore((state) => state.completedSession);
  const theme = useAppStore((state) => state.config.theme);
  const { sessions, streak } = useStoredHistory();

  if (!record) {
    return (
      <div className="page" data-screen="summary" data-theme={String(theme)}>
        <div className="empty">No session data.</div>
        <button type="button" className="startBtn" onClick={onNewSession}>Back</button>
      </div>
    );
  }

  return (
    <div className="page" data-screen="summary" data-theme={String(theme)}>
      <div className="topbar">
        <button type="button" className="backBtn" onClick={onNewSession}>
          <svg width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="currentColor" strokeWidth="1.3"
            strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
            <path d="M9 2L4 7l5 5" />
          </svg>
          New session
        </button>
        <span className="topbarTitle">Session summary</span>
        <div className="topbarSpacer" />
      </div>
      <div className="body">
        <Hero record={record} />
        <div className="cols">
          <div className="col">
            <div className="card cardGrow">
              <span className="sectionLabel">Session details</span>
              {detailRows(record).map(([label, value]) => (
                <div key={label} className="detailRow">
                  <span className="detailLbl">{label}</span>
                  <span className="detailVal">{value}</span>
                </div>
              ))}
            </div>
          </div>
          <div className="col">
            <div className="metrics">
              <Metric value={record.avgWpm} label="avg WPM" />
              <Metric value={record.bestWpm} label="best WPM" />
              <Metric value={record.pauseCount} label="pauses" />
              <Metric value={record.graceHits} label="grace hits" />
            </div>
            <PaceCard samples={record.paceSamples} />
            <ExportCard />
          </div>
        </div>
        <HistoryCard sessions={sessions} currentStreak={streak} />
        <div className="startWrap">
          <button type="button" className="startBtn" onClick={onNewSession}>Start new session</button>
        </div>
      </div>
    </div>
  );
}

function Hero({ record }: { record: SessionRecord }) {
  const unsaved = useUnsavedSession(record);
  return (
    <div className="hero">
      <TitleEditor />
      <span className="heroLabel">Words written</span>
      <span className="heroNum">{record.wordCount.toLocaleString()}</span>
      <span className="heroSub">in {formatDuration(record.durationSec)} · {String(record.config.mode)} mode</span>
      {goalReached(record) && (
        <div className="goalBadge">
          <span className="goalDot" />
          Goal reached — {record.config.wordGoal} words in {record.config.timeLimit} min
        </div>
      )}
      {unsaved && (
        <span className="unsavedNote" role="status">
          Not saved yet: this session will be stored in sessions.json as soon as it can be written.
        </span>
      )}
    </div>
  );
}

function Metric({ value, label }: { value: number; label: string }) {
  return (
    <div className="mcard">
      <span className="mcardVal">{value}</span>
      <span className="mcardLbl">{label}</span>
    </div>
  );
}
