import { useEffect, useRef } from 'react';
import type { SoundId } from '../../session/config';
import { DangerSoundEngine } from './dangerSoundEngine';
import { pageSounds } from './decodedSounds';
import tickUrl from '../../assets/tick.mp3';
import alarmUrl from '../../assets/alarm.mp3';

function makeEngine(): DangerSoundEngine {
  return new DangerSoundEngine({
    createContext: () => new AudioContext(),
    fetchBytes: async (url) => (await fetch(url)).arrayBuffer(),
    tickUrl,
    alarmUrl,
    sounds: pageSounds,
  });
}

/** The danger sounds of one writing screen; everything stops and the context closes with it.
 *  Between ramps the context rests, suspended. */
export function useDangerSound(style: SoundId | string, progress: number, paused: boolean): void {
  const engine = useRef<DangerSoundEngine | null>(null);

  useEffect(() => {
    const made = makeEngine();
    engine.current = made;
    return () => {
      made.dispose();
      engine.current = null;
    };
  }, []);

  useEffect(() => {
    engine.current?.update(style, progress, paused);
  }, [style, progress, paused]);
}
