import type { ReactNode } from 'react';
import type { PenaltyId } from '../../session/config';
import { easeDanger } from './penaltyParams';
import { RedPenalty } from './RedPenalty';
import { ShakePenalty } from './ShakePenalty';
import { BlackoutPenalty } from './BlackoutPenalty';
import { GlitchPenalty } from './GlitchPenalty';
import { BugsPenalty } from './BugsPenalty';

export interface PenaltyLayerProps {
  penalty: PenaltyId | string;
  dangerProgress: number;
}

const RENDERERS: Record<PenaltyId, (props: { p: number }) => ReactNode> = {
  red: RedPenalty,
  shake: ShakePenalty,
  blackout: BlackoutPenalty,
  glitch: GlitchPenalty,
  bugs: BugsPenalty,
};

/**
 * A progress of exactly 0 unmounts the renderer, which is what clears its timers, loops and the
 * marks it left on the editor area; the next ramp starts from nothing.
 */
export function PenaltyLayer({ penalty, dangerProgress }: PenaltyLayerProps) {
  if (dangerProgress === 0) return null;
  const Renderer = Object.hasOwn(RENDERERS, penalty) ? RENDERERS[penalty as PenaltyId] : undefined;
  return Renderer ? <Renderer p={easeDanger(dangerProgress)} /> : null;
}
