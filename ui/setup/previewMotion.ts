// The moving penalty previews, drawn a few times a second by one clock instead of at the
// display's frame rate: every drawn frame of the web view costs the machine about the same
// whatever changes in it, so three previews moving at full rate kept cores busy while the user
// only looked. One tick moves all three at once, so each tick is one frame.

/**
 * One tick per 400 ms. On a machine that draws the web view without a graphics processor a frame
 * costs tens of milliseconds of CPU, so this keeps the setup screen near a tenth of one core.
 */
export const PREVIEW_TICK_MS = 400;

export interface PreviewFrame {
  /** The "Aa" of the shake preview, moved sideways. */
  shakeX: number;
  /** The glitch preview's band, as insets from the top and the bottom (percent). */
  glitchTop: number;
  glitchBottom: number;
  /** The three insects, each its distance below its start (pixels) and opacity. */
  bugs: readonly { y: number; opacity: number }[];
}

// The band's two places and the way between them: 30-50 % and 55-68 % of the height.
const GLITCH_PLACES = [
  [30, 50],
  [42.5, 41],
  [55, 32],
  [42.5, 41],
] as const;

const BUG_TICKS = 3;
const BUG_FROM = -8;
const BUG_TO = 32;

/** The previews at tick `tick` (0, 1, 2 ...): pure, so the motion can be read off a table. */
export function previewFrame(tick: number): PreviewFrame {
  const [glitchTop, glitchBottom] = GLITCH_PLACES[tick % GLITCH_PLACES.length];
  const bugs = [0, 1, 2].map((bug) => {
    // Each insect falls over three ticks and starts one tick after the one before it.
    const phase = (((tick - bug) % BUG_TICKS) + BUG_TICKS) % BUG_TICKS;
    const y = BUG_FROM + ((BUG_TO - BUG_FROM) * phase) / BUG_TICKS;
    return { y: Math.round(y * 10) / 10, opacity: Math.round((1 - phase / BUG_TICKS) * 100) / 100 };
  });
  return { shakeX: tick % 2 === 0 ? -2 : 2, glitchTop, glitchBottom, bugs };
}

/** The frame as the custom properties the previews' style sheet reads. */
export function previewProperties(frame: PreviewFrame): [name: string, value: string][] {
  return [
    ['--shake-x', `${frame.shakeX}px`],
    ['--glitch-top', `${frame.glitchTop}%`],
    ['--glitch-bottom', `${frame.glitchBottom}%`],
    ...frame.bugs.flatMap((bug, i): [string, string][] => [
      [`--bug${i}-y`, `${bug.y}px`],
      [`--bug${i}-opacity`, String(bug.opacity)],
    ]),
  ];
}
