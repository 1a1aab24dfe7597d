// The page root: one screen at a time, each created anew when shown, and the theme applied to
// the document and the window frame.
import { Suspense, useCallback, useEffect, useState } from 'react';
import { resumeUnsavedSessions } from '../records/sessionStore';
import { useAppStore } from '../shell/store';
import { loadSettings } from '../shell/settings';
import { applyTheme } from '../shell/theme';
import { SetupScreen } from '../setup/SetupScreen';
import { afterPaint, summaryScreen, warmWritingScreen, writingScreen } from './screenChunks';

const { Screen: SessionScreen } = writingScreen;
const { Screen: SummaryScreen } = summaryScreen;
const ignore = () => {};

export type ScreenId = 'setup' | 'session' | 'summary';

export function App() {
  const theme = useAppStore((state) => state.config.theme);
  const [screen, setScreen] = useState<ScreenId>('setup');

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
    // has gone on brings none.
    const warmIfStill = () => {
      if (!left) cancelWarm = afterPaint(warmWritingScreen);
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

  const onStart = useCallback(() => setScreen('session'), []);
  // The summary reads the ended session from the store; the record passed here is not needed.
  const onEnd = useCallback(() => setScreen('summary'), []);
  const onNewSession = useCallback(() => {
    const { clearCompletedSession, setConfig } = useAppStore.getState();
    clearCompletedSession();
    setConfig({ sessionTitle: '' });
    setScreen('setup');
  }, []);

  return (
    <div className="shellRoot" data-theme={String(theme)}>
      <div key={screen} className="shellScreen">
        <Suspense fallback={null}>
          {screen === 'setup' && <SetupScreen onStart={onStart} />}
          {screen === 'session' && <SessionScreen onEnd={onEnd} />}
          {screen === 'summary' && <SummaryScreen onNewSession={onNewSession} />}
        </Suspense>
      </div>
    </div>
  );
}
