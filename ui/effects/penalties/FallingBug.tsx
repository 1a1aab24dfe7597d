import type { Bug } from './bugs';
import { AntIcon, RoachIcon, SpiderIcon } from './bugIcons';
import './FallingBug.css';

const ICONS = { spider: SpiderIcon, roach: RoachIcon, ant: AntIcon } as const;

export function FallingBug({ bug }: { bug: Bug }) {
  const Icon = ICONS[bug.type];
  // Drawn anew at every render, so the wobble changes pace as the danger rises and settles when
  // it holds.
  const wobbleMs = 600 + Math.random() * 400;
  return (
    <div
      className="bug"
      style={{ left: `${bug.x}%`, animation: `bugFall ${bug.durationMs}ms linear ${bug.delayMs}ms infinite` }}
    >
      <div className="bugWobble" style={{ animationDuration: `${wobbleMs}ms` }}>
        <Icon size={bug.size} />
      </div>
    </div>
  );
}
