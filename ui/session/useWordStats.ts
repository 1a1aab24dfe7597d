// Wires the statistics step to the countdown's elapsed time; there is no timer here.
import { useCallback, useRef, useState } from 'react';
import { INITIAL_MEMORY, nextWordStats, type WordStats } from './wordStats';
import { useLatest } from './useLatest';

export type { WordStats } from './wordStats';

export interface WordStatsControls extends WordStats {
  update: (plainText: string) => void;
}

export function useWordStats(elapsed: number): WordStatsControls {
  const [stats, setStats] = useState<WordStats>(INITIAL_MEMORY.published);
  // Two updates may arrive before the next render; each builds on the one before.
  const memory = useRef(INITIAL_MEMORY);
  const latestElapsed = useLatest(elapsed);

  const update = useCallback((plainText: string) => {
    memory.current = nextWordStats(memory.current, plainText, latestElapsed.current);
    setStats(memory.current.published);
  }, [latestElapsed]);

  return { ...stats, update };
}
