import type { ReactNode, RefObject } from 'react';
import './EndCard.css';

export interface EndCardProps {
  /** The card's own root class; its sheet scopes the card's particular looks under it. */
  kind: string;
  symbol: string;
  title: string;
  sentence: ReactNode;
  extra?: ReactNode;
  question: string;
  continueLabel: string;
  onContinue: () => void;
  onEnd: () => void;
  canvasRef?: RefObject<HTMLCanvasElement | null>;
}

/**
 * The design the three end cards share. Only the two buttons close a card: the backdrop takes
 * clicks without acting on them, and no key is bound.
 */
export function EndCard(props: EndCardProps) {
  return (
    <div className={`end-overlay ${props.kind}`}>
      {props.canvasRef && <canvas className="endParticles" ref={props.canvasRef} />}
      <div className="endCard">
        <div className="endSymbol">{props.symbol}</div>
        <h2 className="endTitle">{props.title}</h2>
        <p className="endSentence">{props.sentence}</p>
        {props.extra}
        <p className="endQuestion">{props.question}</p>
        <div className="endActions">
          <button type="button" className="endPrimary" onClick={props.onContinue}>
            {props.continueLabel}
          </button>
          <button type="button" className="endSecondary" onClick={props.onEnd}>
            End session
          </button>
        </div>
      </div>
    </div>
  );
}
