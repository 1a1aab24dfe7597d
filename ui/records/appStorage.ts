// The page's one storage object: sessions and statistics from the session store, and the
// settings file's two operations beside them.
import { getSettings, saveSettings } from '../storage/settingsFile';
import { getSessions, getStats, saveSession } from './sessionStore';

export const appStorage = { saveSession, getSessions, getStats, saveSettings, getSettings };
