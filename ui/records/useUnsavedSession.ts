// Whether an ended session is still waiting to reach sessions.json, kept current as saves land.
import { useCallback, useSyncExternalStore } from 'react';
import type { SessionRecord } from '../session/sessionRecord';
import { isUnsaved, subscribeUnsaved } from './unsavedSessions';

export function useUnsavedSession(record: SessionRecord | null): boolean {
  const snapshot = useCallback(() => (record ? isUnsaved(record) : false), [record]);
  return useSyncExternalStore(subscribeUnsaved, snapshot, snapshot);
}
