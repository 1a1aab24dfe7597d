// The writing screen's icons, drawn in the current text colour.

export function PauseIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="currentColor" aria-hidden="true">
      <rect x="3" y="2" width="3" height="10" rx="1" />
      <rect x="8" y="2" width="3" height="10" rx="1" />
    </svg>
  );
}

export function PlayIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="currentColor" aria-hidden="true">
      <path d="M4 2.5l8 4.5-8 4.5V2.5z" />
    </svg>
  );
}

export function PanelIcon() {
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="currentColor" strokeWidth="1.3" strokeLinecap="round" aria-hidden="true">
      <rect x="1" y="1" width="12" height="12" rx="2" />
      <line x1="9" y1="1" x2="9" y2="13" />
    </svg>
  );
}

/** Bars as [x, width] at y 0, 3, 6 and 9; anything but the three named ones is justify. */
const ALIGN_BARS: Record<string, [number, number][]> = {
  left: [[0, 12], [0, 8], [0, 12], [0, 6]],
  center: [[0, 12], [2, 8], [0, 12], [3, 6]],
  right: [[0, 12], [4, 8], [0, 12], [6, 6]],
};
const JUSTIFY_BARS: [number, number][] = [[0, 12], [0, 12], [0, 12], [0, 12]];

export function AlignIcon({ align }: { align: string }) {
  const bars = Object.hasOwn(ALIGN_BARS, align) ? ALIGN_BARS[align] : JUSTIFY_BARS;
  return (
    <svg width="12" height="10" viewBox="0 0 12 10" fill="currentColor" aria-hidden="true">
      {bars.map(([x, width], row) => (
        <rect key={row} x={x} y={row * 3} width={width} height="1.5" rx="0.75" />
      ))}
    </svg>
  );
}
