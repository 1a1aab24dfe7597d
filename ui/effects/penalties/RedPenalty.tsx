import { penaltyParams } from './penaltyParams';
import './RedPenalty.css';

const RED = '226, 75, 74';

function corner(at: string, alpha: number): string {
  return `radial-gradient(ellipse farthest-corner at ${at}, rgba(${RED}, ${alpha}) 0%, transparent 60%)`;
}

/** The right corners are a shade weaker so the vignette does not look mirrored. */
export function redVignette(p: number): string {
  const { cornerOpacity, centerOpacity } = penaltyParams(p);
  return [
    corner('0% 0%', cornerOpacity),
    corner('100% 0%', cornerOpacity * 0.96),
    corner('0% 100%', cornerOpacity),
    corner('100% 100%', cornerOpacity * 0.96),
    `radial-gradient(ellipse farthest-corner at 50% 50%, rgba(${RED}, ${centerOpacity}) 0%, transparent 65%)`,
  ].join(', ');
}

export function RedPenalty({ p }: { p: number }) {
  return <div className="penalty-red" style={{ background: redVignette(p) }} />;
}
