// Placeholder until the writing screen lands; the shell mounts it for the "session" screen.
import type { SessionRecord } from '../session/sessionRecord';

export function SessionScreen(_props: { onEnd: (record: SessionRecord) => void }) {
  return <div className="app" />;
}
