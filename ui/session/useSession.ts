// The controller of one writing session: runs the clock, statistics and danger engine, makes
// the goal / defeat / time-up decisions, and builds the record at the end. It is pure timing:
// storing the record and the autosave belong to the screen that owns the session.
import { useCallback, useRef, useState, type MutableRefObject } from 'react';
import type { SessionConfig } from './config';
import type { TextCount } from './format';
import { roundHalfUp } from './rounding';
import { buildSessionRecord, type SessionRecord } from './sessionRecord';
import { useCountdown } from './useCountdown';
import { useDanger } from './useDanger';
import { useLatest } from './useLatest';
import { useWordStats } from './useWordStats';

export interface SessionOptions {
  /** The store's configuration with the in-session grace period. */
  config: SessionConfig;
  sessionId: string;
  /** The editor's HTML, or '' while there is no editor. */
  getContent: () => string;
  onGoalReached: () => void;
  onDefeat: () => void;
  onTimeUp: () => void;
  /** Called once, at once, with the ended session's record; the caller stores it. */
  onEnd: (record: SessionRecord) => void;
}

export interface SessionControls {
  paused: boolean;
  togglePause: () => void;
  dangerProgress: number;
  wordPct: number;
  timePct: number;
  elapsed: number;
  words: number;
  goalReached: boolean;
  /** Arguments (a click event) are ignored; acts once. */
  endSession: (...ignored: unknown[]) => void;
  /** Takes the word and character counts of the editor's plain text, counted once per update. */
  handleEditorUpdate: (text: TextCount) => void;
  /** The kamikaze trigger slot: the word bomb puts its trigger here. Always the same object. */
  onKamikazeRef: MutableRefObject<(() => void) | null>;
}

/** A goal of 0 or less is met by the empty text, so its bar reads full. */
export function wordPercent(words: number, wordGoal: number): number {
  if (wordGoal <= 0) return 100;
  return Math.min(100, roundHalfUp((words / wordGoal) * 100));
}

export function useSession(options: SessionOptions): SessionControls {
  const latest = useLatest(options);
  const { config } = options;

  const [paused, setPaused] = useState(false);
  const pausedNow = useRef(false);
  const pauseCount = useRef(0);
  const [startedAt] = useState(() => Date.now());
  const ended = useRef(false);
  const goal = useRef(false);
  const onKamikazeRef = useRef<(() => void) | null>(null);
  const [callKamikaze] = useState(() => () => onKamikazeRef.current?.());

  const [onExpire] = useState(() => () => {
    if (goal.current) return;
    const { config: current, onTimeUp, onDefeat } = latest.current;
    if (current.mode === 'zen') onTimeUp();
    else onDefeat();
  });

  const countdown = useCountdown({ totalSeconds: config.timeLimit * 60, paused, onExpire });
  const stats = useWordStats(countdown.elapsed);
  const danger = useDanger({ mode: config.mode, gracePeriod: config.gracePeriod, paused, onKamikazeDelete: callKamikaze });

  // The record is built from what the latest render showed, not recomputed at the end.
  const mirrors = useLatest({
    elapsed: countdown.elapsed,
    words: stats.words,
    chars: stats.chars,
    avgWpm: stats.avgWpm,
    bestWpm: stats.bestWpm,
    paceSamples: stats.paceSamples,
    graceHits: danger.graceHits,
  });

  const { update } = stats;
  const { reset } = danger;
  const handleEditorUpdate = useCallback((text: TextCount) => {
    update(text);
    reset();
    const { config: current, onGoalReached } = latest.current;
    if (!goal.current && text.words >= current.wordGoal) {
      goal.current = true;
      onGoalReached();
    }
  }, [update, reset, latest]);

  const togglePause = useCallback(() => {
    if (!latest.current.config.allowPause) return;
    pausedNow.current = !pausedNow.current;
    if (pausedNow.current) pauseCount.current += 1;
    setPaused(pausedNow.current);
  }, [latest]);

  const endSession = useCallback(() => {
    if (ended.current) return;
    const { config: current, sessionId: id, getContent: content, onEnd } = latest.current;
    const record = buildSessionRecord({
      ...mirrors.current,
      sessionId: id,
      startedAt,
      config: current,
      pauseCount: pauseCount.current,
      text: content(),
    });
    // Only once the record stands: a read of the text that failed must not leave a session
    // that can never end.
    ended.current = true;
    onEnd(record);
  }, [latest, mirrors, startedAt]);

  return {
    paused,
    togglePause,
    dangerProgress: danger.dangerProgress,
    wordPct: wordPercent(stats.words, config.wordGoal),
    timePct: countdown.elapsedPct,
    elapsed: countdown.elapsed,
    words: stats.words,
    goalReached: goal.current,
    endSession,
    handleEditorUpdate,
    onKamikazeRef,
  };
}
