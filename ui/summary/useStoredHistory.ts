// The stored sessions and streak for the history card. The session that has just ended is
// still being saved when the summary opens; reading before that save settles would leave it
// out of the history and the streak.
import { useEffect, useState } from 'react';
import { appStorage } from '../records/appStorage';
import { whenSessionSaved } from '../records/sessionStore';
import type { SessionRecord } from '../session/sessionRecord';

export function useStoredHistory(): { sessions: SessionRecord[]; streak: number } {
  const [sessions, setSessions] = useState<SessionRecord[]>([]);
  const [streak, setStreak] = useState(0);

  useEffect(() => {
    let mounted = true;
    const read = () => {
      if (!mounted) return;
      // A failed read leaves the empty history in place; the user is not told.
      appStorage.getSessions().then((list) => {
        if (mounted) setSessions(Array.isArray(list) ? list : []);
      }, (error: unknown) => console.error(error));
      appStorage.getStats().then((stats) => {
        if (mounted) setStreak(Number(stats?.currentStreak) || 0);
      }, (error: unknown) => console.error(error));
    };
    // A failed save is the store's to report; the history is read either way.
    whenSessionSaved().then(read, read);
    return () => { mounted = false; };
  }, []);

  return { sessions, streak };
}
