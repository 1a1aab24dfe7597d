// After an end card's continue button or the end of a pause, the next key lands in the text
// where the caret stood, in every mode, with real key presses and real clicks.
import { describe, expect, test } from 'vitest';
import type { Page } from 'playwright-core';
import { pageOpener } from './chromium';

const openPage = pageOpener();

// The caret is put between the brackets: punctuation is never a kamikaze word, so a word that
// is struck while the writer is away never takes the caret's place with it.
const BEFORE = 'alpha beta (';
const AFTER = ') gamma delta';

async function startWriting(settings: Record<string, unknown>): Promise<{ page: Page; errors: string[] }> {
  const { page, errors } = await openPage();
  await page.evaluate((stored) => {
    localStorage.setItem('quillstreak/settings.json', JSON.stringify(stored));
  }, { autoSave: false, allowPause: true, soundStyle: 'none', gracePeriod: 40, ...settings });
  await page.reload();
  await page.getByRole('button', { name: 'Start writing' }).click();
  await page.locator('[data-screen="session"] .editor').waitFor();
  // The editor takes the focus on a zero-delay timer; keys typed before it would go astray.
  await page.waitForFunction(() => document.activeElement?.classList.contains('editor'));
  return { page, errors };
}

const editor = (page: Page) => page.locator('[data-screen="session"] .editor');
const wordsOf = (text: string) => text.split(/\s+/).filter(Boolean);

type Way = (page: Page) => Promise<void>;

/** Waits for the card, then carries on with its continue button. */
const carryOn = (card: string, label: string): Way => async (page) => {
  const overlay = page.locator(`#editor-wrap .${card}`);
  await overlay.waitFor({ timeout: 10_000 });
  await overlay.getByRole('button', { name: label }).click();
  expect(await overlay.count()).toBe(0);
};

/** Pauses with the top bar's button and resumes with the given one. */
const pauseAndResume = (resume: 'pause bar' | 'top bar'): Way => async (page) => {
  await page.locator('.iconBtn[title="Pause"]').click();
  await page.locator('.pauseBarVisible').waitFor();
  if (resume === 'pause bar') await page.locator('.resumeBtn').click();
  else await page.locator('.iconBtn[title="Resume"]').click();
  expect(await page.locator('.pauseBarVisible').count()).toBe(0);
};

const GOAL = { wordGoal: 3, timeLimit: 25 };
const TIME_UP = { wordGoal: 2000, timeLimit: 0.05 };
const NO_LIMIT = { wordGoal: 500, timeLimit: 25 };

const CASES: [mode: string, after: string, limits: Record<string, number>, way: Way][] = [
  ['zen', 'the goal card', GOAL, carryOn('goal-overlay', 'Keep writing')],
  ['pressure', 'the goal card', GOAL, carryOn('goal-overlay', 'Keep writing')],
  ['kamikaze', 'the goal card', GOAL, carryOn('goal-overlay', 'Keep writing')],
  ['zen', 'the time-up card', TIME_UP, carryOn('timeup-overlay', 'Keep writing')],
  ['pressure', 'the defeat card', TIME_UP, carryOn('defeat-overlay', 'Keep going')],
  ['kamikaze', 'the defeat card', TIME_UP, carryOn('defeat-overlay', 'Keep going')],
  ['zen', 'a pause ended by Resume', NO_LIMIT, pauseAndResume('pause bar')],
  ['pressure', 'a pause ended by the top bar', NO_LIMIT, pauseAndResume('top bar')],
  ['kamikaze', 'a pause ended by Resume', NO_LIMIT, pauseAndResume('pause bar')],
];

describe('the caret comes back', () => {
  test.each(CASES)('in %s after %s', async (mode, _after, limits, way) => {
    const { page, errors } = await startWriting({ mode, ...limits });
    await page.keyboard.type(BEFORE + AFTER);
    for (let i = 0; i < AFTER.length; i++) await page.keyboard.press('ArrowLeft');
    await way(page);
    await page.keyboard.type('X');
    expect(await editor(page).innerText()).toBe(`${BEFORE}X${AFTER}`);
    expect(errors).toEqual([]);
  });

  test('in kamikaze to where it stood, after a word was struck while the writer was away', async () => {
    const { page, errors } = await startWriting({ mode: 'kamikaze', gracePeriod: 5, ...TIME_UP });
    await page.keyboard.type(BEFORE + AFTER);
    for (let i = 0; i < AFTER.length; i++) await page.keyboard.press('ArrowLeft');
    const card = page.locator('#editor-wrap .defeat-overlay');
    await card.waitFor({ timeout: 10_000 });
    // Reading the card: a click on it takes the focus from the text.
    await card.locator('.endTitle').click();
    expect(await page.evaluate(() => document.activeElement?.classList.contains('editor'))).toBe(false);
    await expect.poll(async () => wordsOf(await editor(page).innerText()).length, { timeout: 10_000 }).toBe(4);
    await card.getByRole('button', { name: 'Keep going' }).click();
    await page.keyboard.type('X');
    const text = await editor(page).innerText();
    expect(text).toContain('(X)');
    expect(wordsOf(text)).toHaveLength(4);
    expect(errors).toEqual([]);
  });
});
