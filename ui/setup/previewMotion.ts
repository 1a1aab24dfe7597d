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

/** Every preview repeats within this many ticks (the shake's 2, the band's 4, the insects' 3). */
export const PREVIEW_CYCLE = 12;

/**
 * The style rules of every frame of the cycle, each under `[data-preview-frame="N"]` on the
 * element that holds the previews: a tick only names its frame. Writing the moving values as
 * custom properties instead made the web view keep a little memory at every tick, for good,
 * while the setup screen stood open (about 6 MiB a minute).
 */
export function previewRules(scope: string): string {
  const rules: string[] = [];
  for (let tick = 0; tick < PREVIEW_CYCLE; tick++) {
    const frame = previewFrame(tick);
    const at = `${scope}[data-preview-frame="${tick}"]`;
    rules.push(`${at} .prevShakeInner { transform: translateX(${frame.shakeX}px); }`);
    rules.push(`${at} .prevGlitch::after { clip-path: inset(${frame.glitchTop}% 0 ${frame.glitchBottom}% 0); }`);
    frame.bugs.forEach((bug, i) => {
      rules.push(`${at} .bug:nth-child(${i + 1}) { transform: translateY(${bug.y}px); opacity: ${bug.opacity}; }`);
    });
  }
  return rules.join('\n');
}
