// The screen a session is written on. It owns the editor and its in-session settings, runs
// the session controller and the autosave, hands the ended record to the session store, and
// lays the effects, end cards and pause bar over the editor.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { DefeatOverlay } from '../effects/overlays/DefeatOverlay';
import { GoalReachedOverlay } from '../effects/overlays/GoalReachedOverlay';
import { KamikazeBomb } from '../effects/kamikaze/KamikazeBomb';
import { PenaltyLayer } from '../effects/penalties/PenaltyLayer';
import { TimeUpOverlay } from '../effects/overlays/TimeUpOverlay';
import { useDangerSound } from '../effects/sound/useDangerSound';
import { appStorage } from '../records/appStorage';
import { currentStreakOf } from '../records/streaks';
import { newSessionId, type SessionRecord } from '../session/sessionRecord';
import { useSession } from '../session/useSession';
import { useAppStore } from '../shell/store';
import defeatUrl from '../assets/defeat.mp3';
import victoryUrl from '../assets/victory.mp3';
import { editorHtml } from './editorHtml';
import { useHeldKeysTyped } from './heldKeysTyped';
import { newStingContext, playSting, releaseStings } from './playSting';
import { RichTextEditorContent, useRichTextEditor, type EditorUpdate } from './RichTextEditor';
import { editorFontFamily, elapsedLabel, wordsLabel } from './sessionLabels';
import { SidePanel } from './SidePanel';
import { TopBar } from './TopBar';
import { useAutoSave } from './useAutoSave';
import { useCaretReturn } from './useCaretReturn';
import './SessionScreen.css';

const ignore = () => {};

function logSaveFailure(error: unknown) {
  console.error('[useSession] save failed:', error);
}

export function SessionScreen({ onEnd }: { onEnd: (record: SessionRecord) => void }) {
  const config = useAppStore((state) => state.config);
  const setCompletedSession = useAppStore((state) => state.setCompletedSession);

  const [sessionId] = useState(() => newSessionId());
  const [panelOpen, setPanelOpen] = useState(true);
  // In-session only: never written to the store, so the next session starts from the stored values.
  const [sessionGrace, setSessionGrace] = useState(config.gracePeriod);
  const [sessionFontSize, setSessionFontSize] = useState(config.fontSize);
  const [goalOverlayOpen, setGoalOverlayOpen] = useState(false);
  const [defeatOverlayOpen, setDefeatOverlayOpen] = useState(false);
  const [timeUpOverlayOpen, setTimeUpOverlayOpen] = useState(false);
  const [streakDays, setStreakDays] = useState(0);

  const updateForwarder = useRef<EditorUpdate>(ignore);
  const stings = useRef(newStingContext());
  const editor = useRichTextEditor(updateForwarder);
  const returnCaret = useCaretReturn(editor);
  const wasPaused = useRef(false);
  const getContent = () => (editor ? editorHtml(editor) : '');

  const controls = useSession({
    config: { ...config, gracePeriod: sessionGrace },
    sessionId,
    getContent,
    onGoalReached: () => {
      setGoalOverlayOpen(true);
      void playSting(victoryUrl, stings.current);
    },
    onDefeat: () => {
      setDefeatOverlayOpen(true);
      void playSting(defeatUrl, stings.current);
    },
    onTimeUp: () => setTimeUpOverlayOpen(true),
    onEnd: (record) => {
      // Queued before anything else happens, so that whoever waits for pending saves next
      // (the summary's history) sees this one.
      try {
        appStorage.saveSession(record).catch(logSaveFailure);
      } catch (error) {
        logSaveFailure(error);
      }
      setCompletedSession(record);
      onEnd(record);
    },
  });
  useAutoSave({ getContent, enabled: Boolean(config.autoSave), sessionId });
  const { paused, togglePause, dangerProgress, words, endSession } = controls;
  useDangerSound(config.soundStyle, dangerProgress, paused);

  // Before any editability call below, so the update it emits reaches this render's handler.
  useLayoutEffect(() => {
    updateForwarder.current = controls.handleEditorUpdate;
  });

  useEffect(() => {
    editor?.setEditable(!paused);
    // The pause or resume button took the focus; the next key belongs in the text again.
    if (wasPaused.current && !paused) returnCaret();
    wasPaused.current = paused;
  }, [editor, paused, returnCaret]);
  // After the first editability switch, so the controller hears the empty text first as always.
  useHeldKeysTyped(editor);

  useEffect(() => {
    let shown = true;
    appStorage
      .getStats()
      .then((stats) => {
        if (shown) setStreakDays(currentStreakOf(stats));
      })
      .catch((error: unknown) => console.error(error));
    return () => {
      shown = false;
    };
  }, []);

  useEffect(() => {
    const current = stings.current;
    current.released = false;
    return () => releaseStings(current);
  }, []);

  const elapsedText = elapsedLabel(controls.elapsed);
  // A card's continue closes that card and gives the keyboard back to the text.
  const carryOn = (close: (open: boolean) => void) => () => {
    close(false);
    returnCaret();
  };

  return (
    <div className="app" data-screen="session" data-theme={String(config.theme)}>
      <TopBar
        mode={String(config.mode)}
        goalReached={controls.goalReached}
        sessionTitle={config.sessionTitle}
        wordPct={controls.wordPct}
        wordsText={wordsLabel(words, config.wordGoal)}
        timePct={controls.timePct}
        elapsedText={elapsedText}
        allowPause={Boolean(config.allowPause)}
        paused={paused}
        onTogglePause={togglePause}
        panelOpen={panelOpen}
        onTogglePanel={() => setPanelOpen((open) => !open)}
      />
      <div className="body">
        <div className="editorWrap" id="editor-wrap">
          {config.mode === 'kamikaze' ? (
            <KamikazeBomb editor={editor} onKamikazeRef={controls.onKamikazeRef} />
          ) : (
            <PenaltyLayer penalty={config.penaltyStyle} dangerProgress={dangerProgress} />
          )}
          {goalOverlayOpen && (
            <GoalReachedOverlay wordCount={words} onContinue={carryOn(setGoalOverlayOpen)} onEnd={endSession} />
          )}
          {defeatOverlayOpen && (
            <DefeatOverlay
              wordCount={words}
              goalValue={config.wordGoal}
              onContinue={carryOn(setDefeatOverlayOpen)}
              onEnd={endSession}
            />
          )}
          {timeUpOverlayOpen && (
            <TimeUpOverlay wordCount={words} onContinue={carryOn(setTimeUpOverlayOpen)} onEnd={endSession} />
          )}
          <div
            className="editorContainer"
            style={{ fontSize: `${sessionFontSize}px`, fontFamily: editorFontFamily(config.fontFamily) }}
          >
            <RichTextEditorContent editor={editor} />
          </div>
          <div className={paused ? 'pauseBar pauseBarVisible' : 'pauseBar'}>
            <span className="pauseLabel">Paused</span>
            <button type="button" className="resumeBtn" onClick={togglePause}>
              Resume
            </button>
          </div>
        </div>
        <SidePanel
          open={panelOpen}
          editor={editor}
          streakDays={streakDays}
          wordGoal={config.wordGoal}
          timeLimit={config.timeLimit}
          mode={String(config.mode)}
          grace={sessionGrace}
          onGrace={setSessionGrace}
          fontSize={sessionFontSize}
          onFontSize={setSessionFontSize}
          elapsedText={elapsedText}
          words={words}
          onEnd={endSession}
        />
      </div>
    </div>
  );
}
