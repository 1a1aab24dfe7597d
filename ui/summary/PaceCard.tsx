import type { PaceSample } from '../session/sessionRecord';
import { paceMaximum, paceWidth } from './summaryFigures';
import './PaceCard.css';

export function PaceCard({ samples }: { samples: readonly PaceSample[] }) {
  const maximum = paceMaximum(samples);
  return (
    <div className="card cardGrow">
      <span className="sectionLabel">Writing pace</span>
      {samples.length === 0 ? (
        <div className="empty">Not enough data yet.</div>
      ) : (
        samples.map((sample, index) => (
          <div key={index} className="paceRow">
            <span className="paceLbl">{sample.label}</span>
            <div className="paceTrack">
              <div className="paceFill" style={{ width: paceWidth(sample.wpm, maximum) }} />
            </div>
            <span className="paceVal">{sample.wpm} wpm</span>
          </div>
        ))
      )}
    </div>
  );
}
