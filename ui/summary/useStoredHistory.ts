// The stored sessions and streak for the history card. The session that has just ended is
// still being saved when the summary opens; reading before that save settles would leave it
// out of the history and the streak.
import { useEffect, useState } from 'react';
import { appStorage } from '../records/appStorage';
import { lastSavedHistory, whenSessionSaved } from '../records/sessionStore';
import { currentStreakOf } from '../records/streaks';

export function useStoredHistory(): { sessions: readonly unknown[]; streak: number } {
  const [sessions, setSessions] = useState<readonly unknown[]>([]);
  const [streak, setStreak] = useState(0);

  useEffect(() => {
    let mounted = true;
    const read = () => {
      if (!mounted) return;
      // The save has just written the list and its totals: no need to read them back.
      const saved = lastSavedHistory();
      if (saved) {
        setSessions(saved.list);
        if (saved.stats) {
          setStreak(currentStreakOf(saved.stats));
          return;
        }
      }
      // A failed read leaves the empty history in place; the user is not told.
      if (!saved) {
        appStorage.getSessions().then((list) => {
          if (mounted) setSessions(Array.isArray(list) ? list : []);
        }, (error: unknown) => console.error(error));
      }
      appStorage.getStats().then((stats) => {
        if (mounted) setStreak(currentStreakOf(stats));
      }, (error: unknown) => console.error(error));
    };
    // A failed save is the store's to report; the history is read either way.
    whenSessionSaved().then(read, read);
    return () => { mounted = false; };
  }, []);

  return { sessions, streak };
}
