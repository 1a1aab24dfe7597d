// The page's single store: the configuration and the record of the session that ended last.
import { create } from 'zustand';
import { DEFAULT_CONFIG, type SessionConfig } from '../session/config';
import type { SessionRecord } from '../session/sessionRecord';

export interface AppState {
  config: SessionConfig;
  /** Always a new record: current members keep their order, unknown ones are appended. */
  setConfig: (partial: Partial<SessionConfig>) => void;
  completedSession: SessionRecord | null;
  setCompletedSession: (record: SessionRecord) => void;
  clearCompletedSession: () => void;
}

/** Spread keeps the current member order and appends the partial's new members in its order. */
export function mergeConfig(current: SessionConfig, partial: Partial<SessionConfig>): SessionConfig {
  return { ...current, ...partial };
}

export const useAppStore = create<AppState>()((set) => ({
  config: { ...DEFAULT_CONFIG },
  setConfig: (partial) => set((state) => ({ config: mergeConfig(state.config, partial) })),
  completedSession: null,
  setCompletedSession: (record) => set({ completedSession: record }),
  clearCompletedSession: () => set({ completedSession: null }),
}));
