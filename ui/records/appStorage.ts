// The page's one storage object: sessions and statistics here, settings from the shell.
import { getSettings, saveSettings } from '../shell/settings';
import { getSessions, getStats, saveSession } from './sessionStore';

export const appStorage = { saveSession, getSessions, getStats, saveSettings, getSettings };
