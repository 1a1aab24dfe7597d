// Penalty style and danger sound. Zen has neither, but the choices stay visible (dimmed) so the
// user sees what the other modes would use; kamikaze's penalty is the deletion itself.
import { useRef } from 'react';
import { modeSections } from './setupRules';
import { usePreviewMotion } from './usePreviewMotion';
import { PENALTIES, SOUNDS, penaltyPreviewClass } from './setupTables';
import type { PenaltyId, SoundId } from '../session/config';
import './StyleChoices.css';

function PenaltyPreview({ id }: { id: PenaltyId }) {
  const extra = penaltyPreviewClass(id);
  return (
    <span className={extra ? `penaltyPreview ${extra}` : 'penaltyPreview'} aria-hidden="true">
      {id === 'shake' && <span className="prevShakeInner">Aa</span>}
      {id === 'bugs' && [0, 1, 2].map((n) => <span key={n} className="bug">🐛</span>)}
    </span>
  );
}

/** The penalty buttons; their previews move while the grid is shown. */
function PenaltyGrid({ penaltyStyle, disabled, onPenaltyChange }: {
  penaltyStyle: unknown;
  disabled: boolean;
  onPenaltyChange: (penalty: PenaltyId) => void;
}) {
  const grid = useRef<HTMLDivElement>(null);
  usePreviewMotion(grid);
  return (
    <div className="penaltyGrid" ref={grid}>
      {PENALTIES.map(({ id, label, description }) => (
        <button
          key={id}
          type="button"
          className={penaltyStyle === id ? 'penaltyCard penaltyActive' : 'penaltyCard'}
          aria-pressed={penaltyStyle === id}
          disabled={disabled}
          onClick={() => onPenaltyChange(id)}
        >
          <PenaltyPreview id={id} />
          <span className="penaltyName">{label}</span>
          <span className="penaltyDesc">{description}</span>
        </button>
      ))}
    </div>
  );
}

export function StyleChoices({ mode, penaltyStyle, soundStyle, onPenaltyChange, onSoundChange }: {
  mode: unknown;
  penaltyStyle: unknown;
  soundStyle: unknown;
  onPenaltyChange: (penalty: PenaltyId) => void;
  onSoundChange: (sound: SoundId) => void;
}) {
  const { styles } = modeSections(mode);
  if (styles === 'hidden') return null;
  const disabled = styles === 'disabled';
  return (
    <>
      <div className="divider" />
      <div className="sectionLabel">Penalty style</div>
      <PenaltyGrid penaltyStyle={penaltyStyle} disabled={disabled} onPenaltyChange={onPenaltyChange} />
      <div className="divider" />
      <div className="sectionLabel">Sound</div>
      <div className="soundGrid">
        {SOUNDS.map(({ id, label, description }) => (
          <button
            key={id}
            type="button"
            className={soundStyle === id ? 'soundCard soundActive' : 'soundCard'}
            aria-pressed={soundStyle === id}
            disabled={disabled}
            onClick={() => onSoundChange(id)}
          >
            <span className="soundName">{label}</span>
            <span className="soundDesc">{description}</span>
          </button>
        ))}
      </div>
    </>
  );
}
