// Settings persistence as the rest of the page sees it: the two storage operations, the
// store's persistence listener, and the one load at start.
import { getSettings } from './settingsFile';
import { useAppStore } from './store';
import type { SessionConfig } from '../session/config';

export { getSettings, saveSettings, persistSettingsOnChange, SETTINGS_PATH, type SettingsRecord } from './settingsFile';

/**
 * Merges the stored settings over the current configuration. A stored title is ignored;
 * a stored value that is not an object contributes no members. Nothing is validated.
 */
export async function loadSettings(): Promise<void> {
  const stored = await getSettings();
  if (!stored) return;
  const members = typeof stored === 'object' && !Array.isArray(stored) ? Object.entries(stored) : [];
  // fromEntries defines members rather than assigning them, so even "__proto__" stays a member.
  const partial = Object.fromEntries(members.filter(([member]) => member !== 'sessionTitle'));
  useAppStore.getState().setConfig(partial as Partial<SessionConfig>);
}
