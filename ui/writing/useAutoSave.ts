// A safety copy of the running session's document, every ten seconds, once at stop, and once
// more when the window is about to close (the host waits for that write).
import { useEffect, useRef } from 'react';
import { useLatest } from '../session/useLatest';
import { writeAutosave } from '../storage/autosaveFile';
import { beforeClosing } from '../storage/closing';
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
    // The write of the latest content handed over; it never rejects.
    let writing: Promise<void> = Promise.resolve();
    const step = (): Promise<void> => {
      const text = content.current();
      // '' means there is no editor (torn down before this final step); writing it would
      // blank the copy. An empty document is never '' but its own HTML.
      if (text === '' || text === lastWritten.current) return writing;
      // Recorded before the write, so a failed write is not repeated until the content changes.
      lastWritten.current = text;
      writing = writeAutosave(autosavePath(sessionId), text);
      return writing;
    };
    const timer = setInterval(step, AUTOSAVE_INTERVAL_MS);
    // The session goes on: closing takes the step that stopping would, and ends nothing.
    const stopWaitingForClose = beforeClosing(step);
    return () => {
      clearInterval(timer);
      stopWaitingForClose();
      void step();
    };
  }, [enabled, sessionId, content]);
}
