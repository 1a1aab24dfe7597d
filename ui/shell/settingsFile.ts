// The stored settings: the configuration minus its title, rewritten after every change of it.
import type { SessionConfig } from '../session/config';
import { readJson, writeJson } from '../storage/jsonStore';
import { latestWins } from '../storage/writeQueue';

export const SETTINGS_PATH = 'quillstreak/settings.json';

/** What the settings file holds: the configuration (with any extra members) but never the title. */
export type SettingsRecord = Omit<SessionConfig, 'sessionTitle'>;

// A slider drag fires a change per step; each would otherwise be its own overlapping write.
const writeSettings = latestWins(async (record: SettingsRecord) => { await writeJson(SETTINGS_PATH, record); });

export function saveSettings(record: SettingsRecord): Promise<void> {
  return writeSettings(record);
}

export function getSettings(): Promise<unknown> {
  return readJson(SETTINGS_PATH);
}

let reported: Promise<void> | undefined;

/** The store's one persistence subscription, installed when the store is created. */
export function persistSettingsOnChange(state: { config: SessionConfig }, previous: { config: SessionConfig }): void {
  if (state.config === previous.config) return;
  const { sessionTitle: _title, ...record } = state.config;
  const write = saveSettings(record);
  // Changes coalesced into one write share its promise: report its failure once.
  if (write === reported) return;
  reported = write;
  write.catch((error: unknown) => console.error('[settings] write failed:', error));
}
