// Every place the page keeps something. Files live below the application-data folder, and the
// relative path of each is also the local-storage key of its fallback copy (the copy a write
// leaves when the host cannot take the file). The page's other local-storage keys are here too.

/** The folder below the application-data folder that holds every file of the page. */
export const APP_FOLDER = 'quillstreak';

export const SETTINGS_PATH = 'quillstreak/settings.json';
export const SESSIONS_PATH = 'quillstreak/sessions.json';
export const STATS_PATH = 'quillstreak/stats.json';

/** The safety copy of a running session's document. */
export function autosavePath(sessionId: string): string {
  return `quillstreak/autosave_${sessionId}.txt`;
}

/**
 * Where an unreadable file (or fallback copy) is set aside before its path is written again:
 * "quillstreak/sessions.json" → "quillstreak/sessions.corrupt-2024-03-05T10-15-30.123Z.json"
 * (no colons, so the name is valid on every system).
 */
export function asidePath(path: string, now: Date): string {
  const stamp = now.toISOString().replace(/:/g, '-');
  const dot = path.lastIndexOf('.');
  const slash = path.lastIndexOf('/');
  return dot > slash ? `${path.slice(0, dot)}.corrupt-${stamp}${path.slice(dot)}` : `${path}.corrupt-${stamp}`;
}

/** Local storage: ended sessions that have not reached sessions.json yet, as a compact JSON array. */
export const UNSAVED_SESSIONS_KEY = 'quillstreak/unsaved-sessions.json';

/**
 * Local storage: the settings the writer chose that have not reached settings.json yet, as a
 * compact JSON array of [name, value] pairs in the order they were first chosen.
 */
export const UNSAVED_SETTINGS_KEY = 'quillstreak/unsaved-settings.json';

/** Local storage: present while stats.json is behind sessions.json (its totals could not be written). */
export const STATS_BEHIND_KEY = 'quillstreak/stats-behind';

/**
 * Local storage: present while a document's fallback copy is newer than its file (a write fell
 * back after the file's last successful write), so the copy, not the older file, is the latest.
 */
export function newerCopyKey(path: string): string {
  return `${path}#newer`;
}
