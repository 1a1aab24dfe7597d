// The penalties and the side panel in all four themes, judged from the rendered pixels: each
// insect at full danger must stand out from the page, the word bomb's explosion must be seen,
// and the panel's sliders take the theme's accent. The pictures go to /tmp/shots.
import { mkdirSync } from 'node:fs';
import { beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { pageOpener } from './chromium';

const openPage = pageOpener();

const SHOTS = '/tmp/shots';
const THEMES = ['light', 'sepia', 'dark', 'forest'] as const;
const KINDS: Record<string, string> = { '0 0 24 24': 'spider', '0 0 20 28': 'roach', '0 0 16 30': 'ant' };

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

async function startSession(settings: Record<string, unknown>): Promise<{ page: Page; errors: string[] }> {
  const { page, errors } = await openPage();
  await page.evaluate((stored) => {
    localStorage.setItem('quillstreak/settings.json', JSON.stringify(stored));
  }, { autoSave: false, soundStyle: 'none', wordGoal: 500, timeLimit: 25, gracePeriod: 1, ...settings });
  await page.reload();
  await page.getByRole('button', { name: 'Start writing' }).click();
  await page.locator('[data-screen="session"] .editor').waitFor();
  await page.waitForFunction(() => document.activeElement?.classList.contains('editor'));
  return { page, errors };
}

async function until(check: () => Promise<boolean>, timeoutMs: number): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('condition not reached in time');
    await new Promise((r) => setTimeout(r, 100));
  }
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Runs in the page: decodes screenshots and measures them. The contrast is the usual ratio of
 * relative luminances, (L1 + 0.05) / (L2 + 0.05), of sRGB colours.
 */
function measure() {
  const linear = (v: number) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const luminance = (d: Uint8ClampedArray, i: number) => 0.2126 * linear(d[i]) + 0.7152 * linear(d[i + 1]) + 0.0722 * linear(d[i + 2]);
  const ratio = (a: number, b: number) => (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
  const decode = async (png: string) => {
    const image = new Image();
    image.src = `data:image/png;base64,${png}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d')!;
    context.drawImage(image, 0, 0);
    return context.getImageData(0, 0, image.width, image.height);
  };
  const median = (values: number[]) => {
    const sorted = [...values].sort((a, b) => a - b);
    return sorted.length ? sorted[Math.floor(sorted.length / 2)] : 0;
  };

  /**
   * The insect is what differs between a picture with it and one without it. Its contrast is
   * taken along its edge, where the eye finds its shape: for each edge pixel the strongest
   * contrast against the backdrop within two pixels, and of those the median. A few red eye
   * pixels on an invisible body therefore do not count.
   */
  async function insectContrast(withPng: string, withoutPng: string): Promise<number> {
    const shown = await decode(withPng);
    const bare = await decode(withoutPng);
    const { width, height } = shown;
    const contrast = new Float64Array(width * height);
    const inked = new Uint8Array(width * height);
    for (let p = 0; p < width * height; p++) {
      const i = p * 4;
      const difference = Math.abs(shown.data[i] - bare.data[i]) + Math.abs(shown.data[i + 1] - bare.data[i + 1]) + Math.abs(shown.data[i + 2] - bare.data[i + 2]);
      if (difference <= 6) continue;
      inked[p] = 1;
      contrast[p] = ratio(luminance(shown.data, i), luminance(bare.data, i));
    }
    const at = (x: number, y: number) => (x < 0 || y < 0 || x >= width || y >= height ? 0 : inked[y * width + x]);
    const edge: number[] = [];
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        if (!at(x, y) || (at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1))) continue;
        let strongest = 0;
        for (let dy = -2; dy <= 2; dy++) for (let dx = -2; dx <= 2; dx++) if (at(x + dx, y + dy)) strongest = Math.max(strongest, contrast[(y + dy) * width + x + dx]);
        edge.push(strongest);
      }
    }
    return median(edge);
  }

  /**
   * The share of the picture's pixels that stand clearly apart from the page colour: a third of
   * the colour range or more (RGB distance 85). Fire is told from the page by its hue as much
   * as by its lightness, so this is a distance of colours rather than a contrast.
   */
  async function shareApart(png: string, page: [number, number, number]): Promise<number> {
    const picture = await decode(png);
    let apart = 0;
    for (let i = 0; i < picture.data.length; i += 4) {
      if (Math.hypot(picture.data[i] - page[0], picture.data[i + 1] - page[1], picture.data[i + 2] - page[2]) >= 85) apart++;
    }
    return apart / (picture.data.length / 4);
  }

  /** How many pixels lie within a small distance of the colour. */
  async function pixelsNear(png: string, colour: [number, number, number]): Promise<number> {
    const picture = await decode(png);
    let near = 0;
    for (let i = 0; i < picture.data.length; i += 4) {
      const d = Math.abs(picture.data[i] - colour[0]) + Math.abs(picture.data[i + 1] - colour[1]) + Math.abs(picture.data[i + 2] - colour[2]);
      if (d <= 30) near++;
    }
    return near;
  }

  (globalThis as unknown as { measure: unknown }).measure = { insectContrast, shareApart, pixelsNear };
}

type Measure = {
  insectContrast(withPng: string, withoutPng: string): Promise<number>;
  shareApart(png: string, page: [number, number, number]): Promise<number>;
  pixelsNear(png: string, colour: [number, number, number]): Promise<number>;
};

const png = async (page: Page, clip?: Box) => (await page.screenshot(clip ? { clip } : {})).toString('base64');

/** A theme variable of the writing screen as [r, g, b]. */
const themeColour = (page: Page, name: string) =>
  page.locator('[data-screen="session"]').evaluate((root, variable) => {
    const hex = getComputedStyle(root).getPropertyValue(variable).trim().slice(1);
    return [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16)) as [number, number, number];
  }, name);

/**
 * Stops every insect at full opacity, upright, spread down the editor area below the text, so
 * that each can be pictured alone.
 */
async function holdInsects(page: Page): Promise<{ kind: string; box: Box }[]> {
  return page.evaluate((kinds) => {
    const bugs = [...document.querySelectorAll<HTMLElement>('.penalty-bugs .bug')];
    return bugs.map((bug, index) => {
      const [fall] = bug.getAnimations();
      const timing = fall.effect!.getComputedTiming();
      const delay = Number(fall.effect!.getTiming().delay);
      fall.pause();
      fall.currentTime = delay + Number(timing.duration) * (0.25 + (0.6 * index) / Math.max(1, bugs.length - 1));
      // Upright: the screen's redraws give the wobble a new pace, so it is stopped by name.
      bug.querySelector<HTMLElement>('.bugWobble')!.style.animationName = 'none';
      const svg = bug.querySelector('svg')!;
      const rect = svg.getBoundingClientRect();
      const margin = 4;
      return {
        kind: kinds[svg.getAttribute('viewBox')!],
        box: { x: Math.floor(rect.x - margin), y: Math.floor(rect.y - margin), width: Math.ceil(rect.width + 2 * margin), height: Math.ceil(rect.height + 2 * margin) },
      };
    });
  }, KINDS);
}

/** Shows only the insect with the given index; -1 hides them all, -2 shows them all. */
const showOnly = (page: Page, index: number) =>
  page.evaluate((only) => {
    document.querySelectorAll<HTMLElement>('.penalty-bugs .bug').forEach((bug, i) => {
      bug.style.visibility = only === -2 || i === only ? '' : 'hidden';
    });
  }, index);

/** Pictures each held insect alone and without it; answers its kind and contrast. */
async function insectContrasts(page: Page): Promise<{ kind: string; contrast: number }[]> {
  const insects = await holdInsects(page);
  const figures = [];
  for (const [index, insect] of insects.entries()) {
    await showOnly(page, index);
    const withIt = await png(page, insect.box);
    await showOnly(page, -1);
    const without = await png(page, insect.box);
    await showOnly(page, -2);
    const contrast = await page.evaluate(([a, b]) => (globalThis as unknown as { measure: Measure }).measure.insectContrast(a, b), [withIt, without]);
    figures.push({ kind: insect.kind, contrast });
  }
  return figures;
}

test('at full danger every insect stands out from the page at 3:1 or more in every theme, and the sliders take the accent', async () => {
  // The four themes ramp up side by side: a second of grace, then the 12-second ramp.
  const sessions = await Promise.all(
    THEMES.map(async (theme) => {
      const session = await startSession({ mode: 'pressure', penaltyStyle: 'bugs', theme });
      await session.page.evaluate(measure);
      await session.page.keyboard.type('The insects are coming.');
      return { theme, ...session };
    }),
  );
  await Promise.all(sessions.map(({ page }) => until(async () => (await page.locator('.penalty-bugs .bug').count()) === 14, 30_000)));

  for (const { theme, page, errors } of sessions) {
    const figures = await insectContrasts(page);
    await page.screenshot({ path: `${SHOTS}/insects-${theme}.png` });
    console.log(`insects, ${theme}: ${figures.map(({ kind, contrast }) => `${kind} ${contrast.toFixed(2)}`).join(', ')}`);
    figures.forEach(({ kind, contrast }, index) => expect.soft(contrast, `${theme} ${kind} #${index}`).toBeGreaterThanOrEqual(3));

    // The font size (18 of 12 to 24) fills half of its track with the accent.
    const slider = await page.locator('.mslider', { hasText: 'Font size' }).locator('input').boundingBox();
    const accent = await themeColour(page, '--accent');
    const accented = await page.evaluate(
      ([shot, colour]) => (globalThis as unknown as { measure: Measure }).measure.pixelsNear(shot, colour),
      [await png(page, slider!), accent] as const,
    );
    expect.soft(accented, `${theme} slider in ${accent}`).toBeGreaterThan(20);
    expect.soft(errors, theme).toEqual([]);
  }
});

describe.each(THEMES)('the %s theme', (theme) => {
  test('the word bomb\'s explosion stands out from the page', async () => {
    const { page, errors } = await startSession({ mode: 'kamikaze', theme });
    await page.evaluate(measure);
    // One word to strike, and a full stop that keeps the document from being empty after it.
    await page.keyboard.type('boom');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    await page.keyboard.type('.');
    const image = page.locator('.kamikaze-explosion img');
    await image.waitFor({ timeout: 10_000 });
    await image.evaluate((img) => (img as HTMLImageElement).decode());
    // The fireball at its height.
    await page.waitForTimeout(500);
    const box = (await page.locator('.kamikaze-explosion').boundingBox())!;
    const shot = await png(page, box);
    await page.screenshot({ path: `${SHOTS}/boom-${theme}.png` });
    const background = await themeColour(page, '--bg');
    const share = await page.evaluate(([a, b]) => (globalThis as unknown as { measure: Measure }).measure.shareApart(a, b), [shot, background] as const);
    console.log(`explosion, ${theme}: ${(share * 100).toFixed(0)}% of its box clearly apart from the page`);
    expect(share, theme).toBeGreaterThanOrEqual(0.1);
    expect(errors).toEqual([]);
  });
});
