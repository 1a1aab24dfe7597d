// The penalty effects, the word bomb and the end cards in a real writing session.
import { mkdirSync } from 'node:fs';
import { beforeAll, describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { pageOpener } from './chromium';

const openPage = pageOpener();

const SHOTS = '/tmp/shots';
const SAMPLE = 'The storm rolled over the hills while she kept on writing, line after line, never looking back.';

let errors: string[] = [];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
});

interface SoundEvent {
  kind: 'start' | 'stop';
  loop: boolean;
  seconds: number;
}

/** Records every buffer source the page starts or stops, with its loop flag and length. */
function recordSounds() {
  const events: SoundEvent[] = [];
  (globalThis as unknown as { soundEvents: SoundEvent[] }).soundEvents = events;
  const proto = AudioBufferSourceNode.prototype;
  const { start, stop } = proto;
  const note = (node: AudioBufferSourceNode, kind: SoundEvent['kind']) =>
    events.push({ kind, loop: node.loop, seconds: node.buffer?.duration ?? 0 });
  proto.start = function (this: AudioBufferSourceNode, ...args: Parameters<typeof start>) {
    note(this, 'start');
    return start.apply(this, args);
  };
  proto.stop = function (this: AudioBufferSourceNode, ...args: Parameters<typeof stop>) {
    note(this, 'stop');
    return stop.apply(this, args);
  };
}

const soundEvents = (page: Page) => page.evaluate(() => (globalThis as unknown as { soundEvents: SoundEvent[] }).soundEvents);

/** Opens a writing session with the given settings stored beforehand (grace 5 unless told). */
async function startSession(settings: Record<string, unknown>): Promise<Page> {
  const opened = await openPage();
  errors = opened.errors;
  const page = opened.page;
  await opened.context.addInitScript(recordSounds);
  await page.evaluate((stored) => {
    localStorage.setItem('quillstreak/settings.json', JSON.stringify(stored));
  }, { gracePeriod: 5, allowPause: true, autoSave: false, ...settings });
  await page.reload();
  await page.getByRole('button', { name: 'Start writing' }).click();
  await page.locator('#editor-wrap .ProseMirror').waitFor();
  await page.locator('#editor-wrap .ProseMirror').click();
  return page;
}

const editorText = (page: Page) => page.locator('#editor-wrap .ProseMirror').innerText();
const wordsOf = (text: string) => text.split(/\s+/).filter(Boolean);

/** What each style shows once the danger has reached 1 (grace 5 s + the 12 s ramp). */
const FULL_DANGER: Record<string, (page: Page) => Promise<boolean>> = {
  red: (page) => page.locator('.penalty-red').evaluate((el) => (el as HTMLElement).style.background.includes('0.75')).catch(() => false),
  shake: (page) => page.locator('#editor-wrap').evaluate((el) => (el as HTMLElement).style.getPropertyValue('--sa') === '8' && (el as HTMLElement).style.animation.includes('120ms')),
  blackout: (page) => page.locator('.penalty-blackout .tvOffLine').count().then((n) => n === 1),
  // Scan lines (black stripes two rows high every four rows) only appear above p 0.5.
  glitch: (page) =>
    page.locator('.penalty-glitch canvas').evaluate((c) => {
      const canvas = c as HTMLCanvasElement;
      const data = canvas.getContext('2d')!.getImageData(0, 0, 1, canvas.height).data;
      let striped = 0;
      let rows = 0;
      for (let y = 0; y + 4 <= canvas.height; y += 4, rows++) if (data[y * 4 + 3] > 0) striped++;
      return rows > 0 && striped === rows;
    }).catch(() => false),
  bugs: (page) => page.locator('.penalty-bugs .bug').count().then((n) => n === 14),
};

async function until(check: () => Promise<boolean>, timeoutMs: number): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('condition not reached in time');
    await new Promise((r) => setTimeout(r, 100));
  }
}

/** Nothing of any effect is left on the editor area. */
async function effectsGone(page: Page): Promise<boolean> {
  return page.locator('#editor-wrap').evaluate((wrap) => {
    const el = wrap as HTMLElement;
    return (
      !el.querySelector('.penalty-red, .penalty-flicker, .penalty-blackout, .penalty-glitch, .penalty-bugs') &&
      !el.hasAttribute('data-blackout') &&
      el.style.animation === ''
    );
  });
}

// Each penalty runs with one of the sound styles, so every sound is heard in a real page too.
const SOUND_FOR: Record<string, string> = { red: 'tick', shake: 'alarm', blackout: 'static', glitch: 'none', bugs: 'tick' };

describe('pressure penalties', () => {
  test.each(Object.keys(FULL_DANGER))('"%s" reaches full danger when idle and clears at the next key', async (style) => {
    const sound = SOUND_FOR[style];
    const page = await startSession({ mode: 'pressure', penaltyStyle: style, soundStyle: sound, wordGoal: 500, timeLimit: 25 });
    await page.keyboard.type(SAMPLE);
    const idleSince = Date.now();
    // Nothing shows during the grace period.
    await page.waitForTimeout(3000);
    expect(await effectsGone(page)).toBe(true);

    // Grace 5 s and the 12 s ramp from the last key.
    const fullAt = idleSince + 17_200;
    await until(async () => Date.now() >= fullAt && (await FULL_DANGER[style](page)), 25_000);
    if (style === 'blackout') {
      // Hold the shrinking line early in its 0.6 s so the picture shows it.
      await page.evaluate(() => document.getAnimations().forEach((a) => { a.pause(); a.currentTime = 150; }));
      await page.screenshot({ path: `${SHOTS}/effects-${style}.png` });
      await page.evaluate(() => document.getAnimations().forEach((a) => a.play()));
      await page.waitForTimeout(1000);
    } else {
      // Let the insects get under way before the picture.
      await page.waitForTimeout(1500);
      await page.screenshot({ path: `${SHOTS}/effects-${style}.png` });
    }

    if (style === 'blackout') {
      const text = await page.locator('#editor-wrap .ProseMirror').evaluate((el) => getComputedStyle(el).color);
      const bg = await page.locator('#editor-wrap').evaluate(() => getComputedStyle(document.querySelector('.app') ?? document.body).backgroundColor);
      expect(text).toBe(bg);
    }
    if (style === 'glitch') {
      const painted = await page.locator('.penalty-glitch canvas').evaluate((c) => {
        const canvas = c as HTMLCanvasElement;
        const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
        return canvas.width > 0 && data.some((v, i) => i % 4 === 3 && v > 0);
      });
      expect(painted).toBe(true);
    }

    const heard = await soundEvents(page);
    const starts = heard.filter((e) => e.kind === 'start');
    if (sound === 'none') expect(starts).toEqual([]);
    if (sound === 'tick') {
      // One beat every 120 ms at full danger, each a single short tick.
      expect(starts.length).toBeGreaterThan(10);
      expect(starts.every((e) => !e.loop && e.seconds < 0.5)).toBe(true);
    }
    if (sound === 'alarm' || sound === 'static') {
      // One looping sound for the whole ramp: the alarm (about 2 s) or two seconds of noise.
      expect(starts).toHaveLength(1);
      expect(starts[0].loop).toBe(true);
      expect(starts[0].seconds).toBeCloseTo(2, 0);
    }

    await page.keyboard.type(' ');
    expect(await effectsGone(page)).toBe(true);
    if (sound === 'alarm' || sound === 'static') {
      await until(async () => (await soundEvents(page)).some((e) => e.kind === 'stop'), 2000);
    }
    if (sound === 'tick') {
      const beats = (await soundEvents(page)).length;
      await page.waitForTimeout(500);
      expect((await soundEvents(page)).length).toBe(beats);
    }
    expect(errors).toEqual([]);
  });
});

describe('kamikaze', () => {
  test('loses one word per grace period with the cursor where it was, and Ctrl+Z brings it back', async () => {
    const page = await startSession({ mode: 'kamikaze', wordGoal: 500, timeLimit: 25 });
    await page.keyboard.type('alpha beta gamma delta');
    const before = await editorText(page);

    await page.waitForTimeout(4000);
    expect(await editorText(page)).toBe(before);
    await until(async () => wordsOf(await editorText(page)).length === 3, 4000);
    const struck = await editorText(page);
    // Only the word went; the spaces around it stay.
    expect(struck.length).toBeLessThan(before.length);
    expect(wordsOf(before).filter((w) => !wordsOf(struck).includes(w))).toHaveLength(1);
    expect(await page.locator('.kamikaze-explosion img').count()).toBe(1);
    await page.screenshot({ path: `${SHOTS}/effects-kamikaze.png` });

    // One grace period later, one more.
    await page.waitForTimeout(3000);
    expect(wordsOf(await editorText(page))).toHaveLength(3);
    await until(async () => wordsOf(await editorText(page)).length === 2, 4000);

    await page.keyboard.press('Control+z');
    expect(wordsOf(await editorText(page))).toHaveLength(3);
    await page.keyboard.press('Control+z');
    expect(await editorText(page)).toBe(before);

    // After the next strike the caret stands in the gap the word left.
    await until(async () => wordsOf(await editorText(page)).length === 3, 7000);
    const gap = await editorText(page);
    await page.keyboard.type('Q');
    const marked = await editorText(page);
    const missing = wordsOf(before).find((w) => !wordsOf(gap).includes(w))!;
    expect(marked).toBe(before.replace(missing, 'Q'));
    expect(errors).toEqual([]);
  });
});

describe('end cards', () => {
  test('reaching the goal opens the goal card with confetti; "End session" reaches the summary', async () => {
    const page = await startSession({ mode: 'pressure', wordGoal: 3, timeLimit: 25 });
    await page.keyboard.type('one two three');
    const card = page.locator('#editor-wrap .goal-overlay');
    await card.waitFor();
    expect(await card.getByRole('heading').innerText()).toBe('Goal reached!');
    expect(await card.locator('.endSentence').innerText()).toBe('You wrote 3 words.');
    await page.waitForTimeout(500);
    const confetti = await card.locator('canvas').evaluate((c) => {
      const canvas = c as HTMLCanvasElement;
      const data = canvas.getContext('2d')!.getImageData(0, 0, canvas.width, canvas.height).data;
      return data.some((v, i) => i % 4 === 3 && v > 0);
    });
    expect(confetti).toBe(true);
    await page.screenshot({ path: `${SHOTS}/effects-goal.png` });
    // The editor keeps the focus under the card.
    await page.keyboard.type(' four');
    expect(await editorText(page)).toBe('one two three four');
    await card.getByRole('button', { name: 'End session' }).click();
    await page.locator('[data-screen="summary"]').waitFor();
    expect(errors).toEqual([]);
  });

  test('the time limit in "pressure" opens the defeat card; continuing closes it', async () => {
    const page = await startSession({ mode: 'pressure', wordGoal: 2000, timeLimit: 0.05 });
    await page.keyboard.type('one two three');
    const card = page.locator('#editor-wrap .defeat-overlay');
    await card.waitFor({ timeout: 10_000 });
    expect(await card.locator('.endSentence').innerText()).toBe('You wrote 3 of 2,000 words.');
    expect(await card.locator('.endQuestion').innerText()).toBe('1997 words short. Keep going?');
    expect(await card.locator('.defeatLabel').innerText()).toBe('0%');
    await page.waitForTimeout(600);
    await page.screenshot({ path: `${SHOTS}/effects-defeat.png` });
    await card.locator('.endPrimary').click();
    expect(await card.count()).toBe(0);
    await page.getByRole('button', { name: 'End session' }).click();
    await page.locator('[data-screen="summary"]').waitFor();
    expect(errors).toEqual([]);
  });

  test('the time limit in "zen" opens the time-up card; "End session" reaches the summary', async () => {
    const page = await startSession({ mode: 'zen', wordGoal: 2000, timeLimit: 0.05 });
    await page.keyboard.type('calm words');
    const card = page.locator('#editor-wrap .timeup-overlay');
    await card.waitFor({ timeout: 10_000 });
    expect(await card.locator('.endSentence').innerText()).toBe('You wrote 2 words.');
    expect(await page.locator('#editor-wrap .defeat-overlay').count()).toBe(0);
    await page.waitForTimeout(600);
    await page.screenshot({ path: `${SHOTS}/effects-timeup.png` });
    await card.getByRole('button', { name: 'End session' }).click();
    await page.locator('[data-screen="summary"]').waitFor();
    expect(errors).toEqual([]);
  });
});
