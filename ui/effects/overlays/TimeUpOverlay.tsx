import { EndCard } from './EndCard';
import { formatCount } from './overlayTexts';
import './TimeUpOverlay.css';

export interface TimeUpOverlayProps {
  wordCount: number;
  onContinue: () => void;
  onEnd: () => void;
}

export function TimeUpOverlay({ wordCount, onContinue, onEnd }: TimeUpOverlayProps) {
  return (
    <EndCard
      kind="timeup-overlay"
      symbol="⌛"
      title="Time's up"
      sentence={<>You wrote <strong>{formatCount(wordCount)}</strong> words.</>}
      question="Want to keep writing?"
      continueLabel="Keep writing"
      onContinue={onContinue}
      onEnd={onEnd}
    />
  );
}
