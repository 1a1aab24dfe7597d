// The page root: one screen at a time, each created anew when shown, and the theme applied to
// the document and the window frame.
import { useCallback, useEffect, useRef, useState } from 'react';
import { resumeUnsavedSessions } from '../records/sessionStore';
import { useAppStore } from '../shell/store';
import { loadSettings } from '../shell/settings';
import { applyTheme } from '../shell/theme';
import { SetupScreen } from '../setup/SetupScreen';
import { holdKeys, takeHeldKeys } from '../shell/keysAhead';
import { afterPaint, summaryScreen, warmWritingScreen, writingScreen } from './screenChunks';
import './App.css';

const { Screen: SessionScreen } = writingScreen;
const { Screen: SummaryScreen } = summaryScreen;
const ignore = () => {};

export type ScreenId = 'setup' | 'session' | 'summary';

/** Shown over the screen that is up when the next one's chunk could not be fetched. */
export const NEXT_SCREEN_UNREACHABLE = 'The next screen could not be loaded.';

const CHUNKS: Record<Exclude<ScreenId, 'setup'>, { ready: () => boolean; preload: () => Promise<unknown> }> = {
  session: writingScreen,
  summary: summaryScreen,
};

export function App() {
  const theme = useAppStore((state) => state.config.theme);
  const [screen, setScreen] = useState<ScreenId>('setup');
  const [unreachable, setUnreachable] = useState(false);
  // The screen whose chunk is on its way; the one that is up stays until it has arrived.
  const coming = useRef<ScreenId | null>(null);

  const goTo = useCallback((next: Exclude<ScreenId, 'setup'>) => {
    const chunk = CHUNKS[next];
    if (chunk.ready()) {
      coming.current = null;
      setUnreachable(false);
      setScreen(next);
      return;
    }
    if (coming.current === next) return;
    coming.current = next;
    setUnreachable(false);
    chunk.preload().then(
      () => {
        if (coming.current !== next) return;
        coming.current = null;
        setScreen(next);
      },
      () => {
        if (coming.current !== next) return;
        coming.current = null;
        // Keys held for an editor that is not coming would otherwise stay held.
        if (next === 'session') takeHeldKeys();
        setUnreachable(true);
      },
    );
  }, []);

  useEffect(() => {
    // Unreadable settings leave the defaults in place; there is nothing to tell the user.
    loadSettings().catch(() => undefined);
    // Sessions an earlier run ended but could not store go out now.
    void resumeUnsavedSessions();
  }, []);

  useEffect(() => {
    applyTheme(theme);
  }, [theme]);

  // The next screen's chunk, requested while the user looks at this one. A failed request is
  // made again when the screen is needed.
  useEffect(() => {
    let cancelWarm = ignore;
    let left = false;
    // The warm-up is for the setup screen's idle time only: a chunk that arrives after the user
    // has gone on, or has asked to, brings none.
    const warmIfStill = () => {
      if (!left && coming.current === null) cancelWarm = afterPaint(warmWritingScreen);
    };
    const cancel =
      screen === 'setup'
        ? afterPaint(() => writingScreen.preload().then(warmIfStill, ignore))
        : screen === 'session'
          ? afterPaint(() => summaryScreen.preload().catch(ignore))
          : ignore;
    return () => {
      left = true;
      cancel();
      cancelWarm();
    };
  }, [screen]);

  const onStart = useCallback(() => {
    // From the click on: the keys typed until the editor holds the focus belong in the text.
    holdKeys();
    goTo('session');
  }, [goTo]);
  // The summary reads the ended session from the store; the record passed here is not needed.
  // The writing screen has queued the record's save before calling this, so the session is
  // stored whether or not the summary's chunk arrives.
  const onEnd = useCallback(() => goTo('summary'), [goTo]);
  const onNewSession = useCallback(() => {
    const { clearCompletedSession, setConfig } = useAppStore.getState();
    clearCompletedSession();
    setConfig({ sessionTitle: '' });
    setUnreachable(false);
    setScreen('setup');
  }, []);

  return (
    <div className="shellRoot" data-theme={String(theme)}>
      <div key={screen} className="shellScreen">
        {screen === 'setup' && <SetupScreen onStart={onStart} />}
        {screen === 'session' && <SessionScreen onEnd={onEnd} />}
        {screen === 'summary' && <SummaryScreen onNewSession={onNewSession} />}
      </div>
      {unreachable && (
        <p className="shellNotice" role="alert">
          {NEXT_SCREEN_UNREACHABLE}
        </p>
      )}
    </div>
  );
}
