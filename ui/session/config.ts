// The configuration record of a session and the identifier sets it draws from.

export const MODE_IDS = ['zen', 'pressure', 'kamikaze'] as const;
export const PENALTY_IDS = ['red', 'shake', 'blackout', 'glitch', 'bugs'] as const;
export const SOUND_IDS = ['none', 'tick', 'alarm', 'static'] as const;
export const THEME_IDS = ['light', 'dark', 'sepia', 'forest'] as const;
export const FONT_IDS = ['sans', 'serif', 'mono'] as const;

export type ModeId = (typeof MODE_IDS)[number];
export type PenaltyId = (typeof PENALTY_IDS)[number];
export type SoundId = (typeof SOUND_IDS)[number];
export type ThemeId = (typeof THEME_IDS)[number];
export type FontId = (typeof FONT_IDS)[number];

/**
 * Nothing read back from disk is validated, so every reader must cope with any JSON value in
 * any member; the types say what the controls produce, not what a hand-edited file may hold.
 */
export interface SessionConfig {
  wordGoal: number;
  timeLimit: number;
  mode: ModeId;
  gracePeriod: number;
  penaltyStyle: PenaltyId;
  soundStyle: SoundId;
  sessionTitle: string;
  theme: ThemeId;
  fontFamily: FontId;
  fontSize: number;
  allowPause: boolean;
  blockInternet: boolean;
  autoSave: boolean;
  /** Members brought in by an earlier settings file are kept and written back. */
  [extra: string]: unknown;
}

/** Member order matters: it is the order of the settings file and of every stored record. */
export const DEFAULT_CONFIG: Readonly<SessionConfig> = Object.freeze({
  wordGoal: 500,
  timeLimit: 25,
  mode: 'pressure',
  gracePeriod: 10,
  penaltyStyle: 'red',
  soundStyle: 'none',
  sessionTitle: '',
  theme: 'light',
  fontFamily: 'sans',
  fontSize: 18,
  allowPause: true,
  blockInternet: false,
  autoSave: true,
});
