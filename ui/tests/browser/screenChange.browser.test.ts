// The ways from one screen to the next in Chromium while the next screen's chunk is slow or
// cannot be fetched, and the setup screen's moving previews, sampled frame by frame.
import { mkdirSync } from 'node:fs';
import { beforeAll, expect, test } from 'vitest';
import type { Page, Route } from 'playwright-core';
import { pageOpener } from './chromium';

const openPage = pageOpener();
const SHOTS = '/tmp/shots';
const WRITING_CHUNK = /\/assets\/writingChunk-[^/]*\.js$/;
const KEYS = 'abcdefghijklmnopqrst';
const UNREACHABLE = 'The next screen could not be loaded.';

beforeAll(() => {
  mkdirSync(SHOTS, { recursive: true });
});

/**
 * Clicks "Start writing" in the first task after the setup screen has been painted, and from
 * then on notes every animation frame that would be drawn without a screen, until the editor
 * has the focus.
 */
function clickOnFirstPaint() {
  const w = window as unknown as { clickedAt?: number; blankFrames: number; framesSeen: number };
  w.blankFrames = 0;
  w.framesSeen = 0;
  const watch = new MutationObserver(() => {
    const start = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Start writing');
    if (!start) return;
    watch.disconnect();
    requestAnimationFrame(() =>
      setTimeout(() => {
        start.click();
        w.clickedAt = performance.now();
        const sample = () => {
          w.framesSeen += 1;
          if (!document.querySelector('[data-screen]')) w.blankFrames += 1;
          if (!document.activeElement?.classList.contains('ProseMirror')) requestAnimationFrame(sample);
        };
        requestAnimationFrame(sample);
      }, 0),
    );
  });
  watch.observe(document, { childList: true, subtree: true });
}

async function openWith(chunk: (route: Route) => Promise<void>): Promise<{ page: Page; requests: () => number; errors: string[] }> {
  const { context, page, errors } = await openPage();
  let requests = 0;
  await context.route(WRITING_CHUNK, (route) => {
    requests += 1;
    return chunk(route);
  });
  await context.addInitScript(clickOnFirstPaint);
  await page.reload();
  await page.waitForFunction(() => (window as unknown as { clickedAt?: number }).clickedAt !== undefined);
  return { page, requests: () => requests, errors };
}

test('a chunk held back a second: the setup screen stays until the writing screen draws, and every key typed meanwhile lands in the text', async () => {
  const { page, errors } = await openWith(async (route) => {
    await new Promise((done) => setTimeout(done, 1000));
    await route.continue();
  });
  await page.keyboard.type(KEYS);
  expect(await page.locator('[data-screen="setup"]').count()).toBe(1);

  const editor = page.getByRole('textbox', { name: 'Start writing\u2026' });
  await page.waitForFunction(() => document.activeElement?.classList.contains('ProseMirror'));
  await expect.poll(() => editor.textContent()).toBe(KEYS);
  const frames = await page.evaluate(() => {
    const { blankFrames, framesSeen } = window as unknown as { blankFrames: number; framesSeen: number };
    return { blankFrames, framesSeen };
  });
  expect(frames.framesSeen).toBeGreaterThan(10);
  expect(frames.blankFrames).toBe(0);
  // The new screen still fades in as it appears.
  expect(await page.locator('.shellScreen').evaluate((el) => getComputedStyle(el).animationName)).toBe('screenFadeIn');

  // Keys after the focus go on where the held ones ended.
  await page.keyboard.type(' uv');
  await expect.poll(() => editor.textContent()).toBe(`${KEYS} uv`);
  await expect.poll(() => page.locator('.miniStatItem').first().locator('.miniBarVal').innerText()).toBe('2 / 500');
  await page.screenshot({ path: `${SHOTS}/screen-change-held-chunk.png` });
  expect(errors).toEqual([]);
});

// The shell asks for the chunk three times; the engine's own preload of it is one more request.
test.each([
  ['answered 404 every time: after three requests the setup screen stays, with its line', Infinity, false],
  ['answered 404 twice: a later request brings the writing screen', 2, true],
])('a chunk %s', async (_name, failures, arrives) => {
  let failed = 0;
  const { page, requests, errors } = await openWith(async (route) => {
    if (failed < failures) {
      failed += 1;
      await route.fulfill({ status: 404, body: 'not found' });
    } else {
      await route.continue();
    }
  });
  if (arrives) {
    await page.locator('[data-screen="session"] .ProseMirror').waitFor();
    expect(await page.getByRole('alert').count()).toBe(0);
  } else {
    await expect.poll(() => page.getByRole('alert').count(), { timeout: 15_000 }).toBe(1);
    expect(await page.getByRole('alert').textContent()).toBe(UNREACHABLE);
    expect(requests()).toBeGreaterThanOrEqual(3);
    expect(await page.locator('[data-screen="setup"]').count()).toBe(1);
    expect(await page.locator('[data-screen="session"]').count()).toBe(0);
    await page.screenshot({ path: `${SHOTS}/screen-change-unreachable.png` });
  }
  expect(await page.evaluate(() => (window as unknown as { blankFrames: number }).blankFrames)).toBe(0);
  // The only errors are the refused fetches themselves.
  expect(errors.filter((e) => !/Failed to load resource: .* 404/.test(e))).toEqual([]);
});

test('a summary chunk answered 404 every time: the writing screen stays with the line, and the ended session is stored', async () => {
  const { context, page, errors } = await openPage();
  await context.route(/\/assets\/SummaryScreen-[^/]*\.js$/, (route) => route.fulfill({ status: 404, body: 'not found' }));
  await page.getByRole('button', { name: 'Start writing' }).click();
  await page.waitForFunction(() => document.activeElement?.classList.contains('ProseMirror'));
  await page.keyboard.type('three stored words');
  await page.getByRole('button', { name: 'End session' }).click();

  await expect.poll(() => page.getByRole('alert').count(), { timeout: 15_000 }).toBe(1);
  expect(await page.getByRole('alert').textContent()).toBe(UNREACHABLE);
  expect(await page.locator('[data-screen="session"]').count()).toBe(1);
  await page.waitForFunction(() => localStorage.getItem('quillstreak/stats.json') !== null);
  const sessions = JSON.parse(await page.evaluate(() => localStorage.getItem('quillstreak/sessions.json')!));
  expect(sessions.map((s: { wordCount: number; text: string }) => [s.wordCount, s.text])).toEqual([[3, '<p>three stored words</p>']]);
  expect(errors.filter((e) => !/Failed to load resource: .* 404/.test(e))).toEqual([]);
});

/** The previews' moving parts sampled on every animation frame over one second. */
async function sampleOneSecond(page: Page): Promise<{ shake: number; bug: number }> {
  return page.evaluate(
    () =>
      new Promise<{ shake: number; bug: number }>((resolve) => {
        const shake = document.querySelector('[data-screen="setup"] .prevShakeInner')!;
        const bug = document.querySelector('[data-screen="setup"] .bug')!;
        const seen = { shake: new Set<string>(), bug: new Set<string>() };
        const t0 = performance.now();
        const sample = (now: number) => {
          seen.shake.add(getComputedStyle(shake).transform);
          seen.bug.add(`${getComputedStyle(bug).transform} ${getComputedStyle(bug).opacity}`);
          if (now - t0 < 1000) requestAnimationFrame(sample);
          else resolve({ shake: seen.shake.size, bug: seen.bug.size });
        };
        requestAnimationFrame(sample);
      }),
  );
}

test('the previews move on every frame while the window is seen, and stand still while it is not', async () => {
  const { page, errors } = await openPage();
  await page.locator('[data-screen="setup"] .penaltyGrid').waitFor();
  const moving = await sampleOneSecond(page);
  expect(moving.shake).toBeGreaterThanOrEqual(8);
  expect(moving.bug).toBeGreaterThanOrEqual(15);

  await page.evaluate(() => {
    document.hasFocus = () => false;
    window.dispatchEvent(new Event('blur'));
  });
  expect(await sampleOneSecond(page)).toEqual({ shake: 1, bug: 1 });
  expect(errors).toEqual([]);
});
