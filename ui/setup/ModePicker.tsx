// The session mode and, for the modes that watch idle time, the grace period.
import { Slider } from './Slider';
import { modeSections, valueText } from './setupRules';
import { GRACE_RANGE, MODES } from './setupTables';
import type { ModeId } from '../session/config';
import './ModePicker.css';

export function ModePicker({ mode, gracePeriod, onModeChange, onGraceChange }: {
  mode: unknown;
  gracePeriod: unknown;
  onModeChange: (mode: ModeId) => void;
  onGraceChange: (seconds: number) => void;
}) {
  return (
    <>
      <div className="sectionLabel">Mode</div>
      <div className="modeGrid">
        {MODES.map(({ id, label, description }) => (
          <button
            key={id}
            type="button"
            className={`modeCard mode_${id}${mode === id ? ' modeActive' : ''}`}
            aria-pressed={mode === id}
            onClick={() => onModeChange(id)}
          >
            <span className="modeDot" />
            <span className="modeName">{label}</span>
            <span className="modeDesc">{description}</span>
          </button>
        ))}
      </div>
      {modeSections(mode).graceRow && (
        <div className="graceRow">
          <span className="graceLabel">Grace period</span>
          <Slider label="Grace period" value={gracePeriod} range={GRACE_RANGE} onChange={onGraceChange} />
          <span className="graceVal">{valueText(gracePeriod)}s</span>
        </div>
      )}
    </>
  );
}
