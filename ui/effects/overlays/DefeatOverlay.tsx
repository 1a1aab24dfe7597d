import { useRef } from 'react';
import { EndCard } from './EndCard';
import { defeatFigures, formatCount, shortfallQuestion } from './overlayTexts';
import { drawAsh, makeAsh, stepAsh, type AshParticle } from './particles';
import { useParticleCanvas, type ParticleSystem } from './useParticleCanvas';
import './DefeatOverlay.css';

export interface DefeatOverlayProps {
  wordCount: number;
  goalValue: number;
  onContinue: () => void;
  onEnd: () => void;
}

const ASH: ParticleSystem<AshParticle> = {
  make: makeAsh,
  step: stepAsh,
  draw: drawAsh,
  drawAtOnce: false,
};

export function DefeatOverlay({ wordCount, goalValue, onContinue, onEnd }: DefeatOverlayProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useParticleCanvas(canvasRef, ASH);
  const { shortfall, percent } = defeatFigures(wordCount, goalValue);
  return (
    <EndCard
      kind="defeat-overlay"
      symbol="⏱️"
      title="Time's up"
      sentence={
        <>
          You wrote <strong>{formatCount(wordCount)}</strong> of <strong>{formatCount(goalValue)}</strong> words.
        </>
      }
      extra={
        <div className="defeatProgress">
          <div className="defeatTrack">
            <div className="defeatFill" style={{ width: `${percent}%` }} />
          </div>
          <span className="defeatLabel">{percent}%</span>
        </div>
      }
      question={shortfallQuestion(shortfall)}
      continueLabel="Keep going"
      onContinue={onContinue}
      onEnd={onEnd}
      canvasRef={canvasRef}
    />
  );
}
