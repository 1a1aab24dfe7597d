import { useRef } from 'react';
import { EndCard } from './EndCard';
import { formatCount } from './overlayTexts';
import { drawConfetti, makeConfetti, stepConfetti, type ConfettiPiece } from './particles';
import { useParticleCanvas, type ParticleSystem } from './useParticleCanvas';
import './GoalReachedOverlay.css';

export interface GoalReachedOverlayProps {
  wordCount: number;
  onContinue: () => void;
  onEnd: () => void;
}

const CONFETTI: ParticleSystem<ConfettiPiece> = {
  make: makeConfetti,
  step: stepConfetti,
  draw: drawConfetti,
  drawAtOnce: true,
};

export function GoalReachedOverlay({ wordCount, onContinue, onEnd }: GoalReachedOverlayProps) {
  const canvasRef = useRef<HTMLCanvasElement>(null);
  useParticleCanvas(canvasRef, CONFETTI);
  return (
    <EndCard
      kind="goal-overlay"
      symbol="🎉"
      title="Goal reached!"
      sentence={<>You wrote <strong>{formatCount(wordCount)}</strong> words.</>}
      question="Want to keep going?"
      continueLabel="Keep writing"
      onContinue={onContinue}
      onEnd={onEnd}
      canvasRef={canvasRef}
    />
  );
}
