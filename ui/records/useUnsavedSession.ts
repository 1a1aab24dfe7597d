// Whether an ended session is still waiting to reach sessions.json after a save of it failed,
// kept current as saves land. A save merely on its way is not worth a word.
import { useCallback, useSyncExternalStore } from 'react';
import type { SessionRecord } from '../session/sessionRecord';
import { saveHasFailed, subscribeUnsaved } from './unsavedSessions';

export function useUnsavedSession(record: SessionRecord | null): boolean {
  const snapshot = useCallback(() => (record ? saveHasFailed(record) : false), [record]);
  return useSyncExternalStore(subscribeUnsaved, snapshot, snapshot);
}
