// Wires the statistics step to the countdown's elapsed time; there is no timer here.
import { useCallback, useRef, useState } from 'react';
import type { TextCount } from './format';
import { INITIAL_MEMORY, nextWordStats, type WordStats } from './wordStats';
import { useLatest } from './useLatest';

export type { WordStats } from './wordStats';

export interface WordStatsControls extends WordStats {
  /** Takes the counts of the editor's plain text. */
  update: (text: TextCount) => void;
}

export function useWordStats(elapsed: number): WordStatsControls {
  const [stats, setStats] = useState<WordStats>(INITIAL_MEMORY.published);
  // Two updates may arrive before the next render; each builds on the one before.
  const memory = useRef(INITIAL_MEMORY);
  const latestElapsed = useLatest(elapsed);

  const update = useCallback((text: TextCount) => {
    memory.current = nextWordStats(memory.current, text, latestElapsed.current);
    setStats(memory.current.published);
  }, [latestElapsed]);

  return { ...stats, update };
}
