// The writing screen's top bar: product name and badges, the session title, the two
// progress bars, and the pause and side-panel buttons.
import { PanelIcon, PauseIcon, PlayIcon } from './icons';
import './TopBar.css';

export interface TopBarProps {
  mode: string;
  goalReached: boolean;
  sessionTitle: string;
  wordPct: number;
  wordsText: string;
  timePct: number;
  elapsedText: string;
  allowPause: boolean;
  paused: boolean;
  onTogglePause: () => void;
  panelOpen: boolean;
  onTogglePanel: () => void;
}

function MiniBar({ fillClass, pct, text }: { fillClass: string; pct: number; text: string }) {
  return (
    <div className="miniStatItem">
      <div className="miniBarTrack">
        <div className={`miniBarFill ${fillClass}`} style={{ width: `${pct}%` }} />
      </div>
      <span className="miniBarVal">{text}</span>
    </div>
  );
}

export function TopBar(props: TopBarProps) {
  const { mode, paused, panelOpen } = props;
  return (
    <header className="topbar">
      <div className="topbarLeft">
        <span className="title">QuillStreak</span>
        <span className={`modeBadge modeBadge_${mode}`}>{mode}</span>
        {props.goalReached && <span className="modeBadge modeBadge_zen">Goal reached</span>}
      </div>
      <div className="topbarCenter">
        {props.sessionTitle !== '' && <span className="sessionTitle">{props.sessionTitle}</span>}
      </div>
      <div className="topbarRight">
        <div className="miniStats">
          <MiniBar fillClass="miniBarFillWords" pct={props.wordPct} text={props.wordsText} />
          <MiniBar fillClass="miniBarFillTime" pct={props.timePct} text={props.elapsedText} />
        </div>
        <div className="topbarDivider" />
        {props.allowPause && (
          <button
            type="button"
            className={paused ? 'iconBtn iconBtnActive' : 'iconBtn'}
            title={paused ? 'Resume' : 'Pause'}
            aria-label={paused ? 'Resume' : 'Pause'}
            onClick={props.onTogglePause}
          >
            {paused ? <PlayIcon /> : <PauseIcon />}
          </button>
        )}
        <button
          type="button"
          className={panelOpen ? 'iconBtn iconBtnActive' : 'iconBtn'}
          title="Side panel"
          aria-label="Side panel"
          aria-pressed={panelOpen}
          onClick={props.onTogglePanel}
        >
          <PanelIcon />
        </button>
      </div>
    </header>
  );
}
