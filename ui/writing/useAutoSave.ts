// A safety copy of the running session's document, every ten seconds and once at stop.
import { useEffect, useRef } from 'react';
import { useLatest } from '../session/useLatest';
import { writeAutosave } from '../storage/autosaveFile';
import { autosavePath } from '../storage/paths';

export const AUTOSAVE_INTERVAL_MS = 10000;

export interface AutoSaveOptions {
  getContent: () => string;
  enabled: boolean;
  sessionId: string;
}

export function useAutoSave({ getContent, enabled, sessionId }: AutoSaveOptions): void {
  const content = useLatest(getContent);
  // Survives a restart of the timer, so a restart does not write unchanged content again.
  const lastWritten = useRef('');

  useEffect(() => {
    if (!enabled) return;
    const step = () => {
      const text = content.current();
      // '' means there is no editor (torn down before this final step); writing it would
      // blank the copy. An empty document is never '' but its own HTML.
      if (text === '' || text === lastWritten.current) return;
      // Recorded before the write, so a failed write is not repeated until the content changes.
      lastWritten.current = text;
      void writeAutosave(autosavePath(sessionId), text);
    };
    const timer = setInterval(step, AUTOSAVE_INTERVAL_MS);
    return () => {
      clearInterval(timer);
      step();
    };
  }, [enabled, sessionId, content]);
}
