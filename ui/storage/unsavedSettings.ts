// The settings the writer chose that have not reached settings.json yet, kept in a small
// local-storage item of their own so that the next start can take them along. The fallback copy
// alone is not enough: it holds the whole configuration, and a page that never could read the
// file would put its defaults over every member the file holds.
import { readCopyQuietly, removeCopyQuietly, writeCopyQuietly } from './localCopy';
import { UNSAVED_SETTINGS_KEY } from './paths';
import type { SettingsMember } from './settingsFile';

/** What an earlier run left; nothing when the item is missing or not ours. */
export function readUnsavedSettings(): SettingsMember[] {
  const item = readCopyQuietly(UNSAVED_SETTINGS_KEY);
  if (item.kind !== 'text') return [];
  try {
    const pairs: unknown = JSON.parse(item.text);
    if (!Array.isArray(pairs)) return [];
    return pairs.filter((pair): pair is SettingsMember => Array.isArray(pair) && pair.length === 2 && typeof pair[0] === 'string');
  } catch {
    return [];
  }
}

/** Best effort: a local storage that cannot take it leaves the page's memory as the only record. */
export function keepUnsavedSettings(members: readonly SettingsMember[]): void {
  if (members.length === 0) removeCopyQuietly(UNSAVED_SETTINGS_KEY);
  else writeCopyQuietly(UNSAVED_SETTINGS_KEY, JSON.stringify(members));
}
