// Placeholder until the summary screen lands; the shell mounts it for the "summary" screen.
export function SummaryScreen(_props: { onNewSession: () => void }) {
  return <div className="page" />;
}
