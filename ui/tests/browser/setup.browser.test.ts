// The setup screen in a plain browser (no host): defaults, mode visibility, goal controls,
// title rules and themes, with a screenshot per theme for a human look.
import { mkdirSync } from 'node:fs';
import { afterAll, afterEach, beforeAll, beforeEach, expect, test } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser, openPage } from './chromium';

const SHOTS = '/tmp/shots';
let browser: Browser;
let context: BrowserContext;
let page: Page;
let errors: string[];

beforeAll(async () => { browser = await launchBrowser(); });
afterAll(async () => { await browser?.close(); });
beforeEach(async () => {
  ({ context, page, errors } = await openPage(browser));
  await page.locator('[data-screen="setup"]').waitFor();
});
afterEach(async () => {
  expect(errors).toEqual([]);
  await context.close();
});

const setup = () => page.locator('[data-screen="setup"]');
const text = (selector: string) => setup().locator(selector).allTextContents();
const button = (name: string) => page.getByRole('button', { name, exact: true });
const slider = (name: string) => page.getByRole('slider', { name });

test('first start shows the defaults, focuses nothing and stores nothing', async () => {
  expect(await text('.goalVal')).toEqual(['500', '25 min']);
  expect(await text('.presetActive')).toEqual(['500', '25']);
  expect(await text('.modeActive .modeName')).toEqual(['Pressure']);
  expect(await text('.graceVal')).toEqual(['10s']);
  expect(await text('.penaltyActive .penaltyName')).toEqual(['Red screen']);
  expect(await text('.soundActive .soundName')).toEqual(['None']);
  expect(await text('.themeBtnActive')).toEqual(['Light']);
  expect(await text('.fontBtnActive')).toEqual(['Sans-serif']);
  expect(await text('.sizeVal')).toEqual(['18px']);
  expect(await page.getByRole('switch', { name: 'Allow pause' }).getAttribute('aria-checked')).toBe('true');
  expect(await page.getByRole('switch', { name: 'Auto-save' }).getAttribute('aria-checked')).toBe('true');
  expect(await page.getByPlaceholder('Session title (optional)').inputValue()).toBe('');
  expect(await page.locator('.logoSub').textContent()).toBe("write. don't stop.");
  expect(await page.evaluate(() => document.activeElement === document.body)).toBe(true);
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe('light');
  await page.waitForTimeout(300);
  expect(await page.evaluate(() => localStorage.length)).toBe(0);
});

test('the mode decides the grace row and the penalty and sound sections', async () => {
  const counts = async () => ({
    grace: await setup().locator('.graceRow').count(),
    penalties: await setup().locator('.penaltyCard').count(),
    sounds: await setup().locator('.soundCard').count(),
    disabled: await setup().locator('.penaltyCard:disabled, .soundCard:disabled').count(),
  });
  await button('Glitch No signal static.').click();
  await button('Alarm Beep on danger.').click();

  await page.locator('.mode_zen').click();
  expect(await counts()).toEqual({ grace: 0, penalties: 5, sounds: 4, disabled: 9 });
  // Dimming is eased, so wait for it to finish.
  await expect.poll(() => setup().locator('.penaltyCard').first().evaluate((b) => getComputedStyle(b).opacity)).toBe('0.35');
  // Dimmed buttons let clicks through to the card behind them.
  await setup().locator('.penaltyCard', { hasText: 'Bugs' }).click({ force: true });
  expect(await text('.penaltyActive .penaltyName')).toEqual(['Glitch']);
  expect(await text('.soundActive .soundName')).toEqual(['Alarm']);

  await page.locator('.mode_kamikaze').click();
  expect(await counts()).toEqual({ grace: 1, penalties: 0, sounds: 0, disabled: 0 });
  expect(await setup().locator('.divider').count()).toBe(1);

  await page.locator('.mode_pressure').click();
  expect(await counts()).toEqual({ grace: 1, penalties: 5, sounds: 4, disabled: 0 });
  expect(await text('.penaltyActive .penaltyName')).toEqual(['Glitch']);
  expect(await text('.soundActive .soundName')).toEqual(['Alarm']);
});

test('presets and sliders change the values they show', async () => {
  await button('1000').click();
  await button('45').click();
  expect(await text('.goalVal')).toEqual(['1000', '45 min']);
  expect(await text('.presetActive')).toEqual(['1000', '45']);

  await slider('Words').focus();
  await page.keyboard.press('ArrowRight');
  await slider('Time').focus();
  await page.keyboard.press('End');
  expect(await text('.goalVal')).toEqual(['1050', '120 min']);
  expect(await text('.presetActive')).toEqual([]);

  // Dragging the grace thumb to the far end passes through values up to the maximum.
  const box = (await slider('Grace period').boundingBox())!;
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width + 40, box.y + box.height / 2, { steps: 8 });
  await page.mouse.up();
  expect(await text('.graceVal')).toEqual(['40s']);

  await slider('Text size').focus();
  await page.keyboard.press('ArrowLeft');
  expect(await text('.sizeVal')).toEqual(['17px']);
  expect(await setup().locator('.preview').evaluate((p) => p.style.fontSize)).toBe('17px');
});

test('the title drops leading blanks, keeps trailing ones and stops at 80 characters', async () => {
  const field = page.getByPlaceholder('Session title (optional)');
  await field.click();
  await page.keyboard.type('  word ');
  expect(await field.inputValue()).toBe('word ');
  await field.fill('');
  await page.keyboard.type('x'.repeat(81));
  expect(await field.inputValue()).toBe('x'.repeat(80));
});

test('theme buttons set data-theme on the document, the shell and the screen', async () => {
  mkdirSync(SHOTS, { recursive: true });
  const backgrounds: Record<string, string> = {};
  for (const [label, theme] of [['Dark', 'dark'], ['Sepia', 'sepia'], ['Forest', 'forest'], ['Light', 'light']]) {
    await button(label).click();
    const themes = await page.evaluate(() => [
      document.documentElement.dataset.theme,
      document.querySelector<HTMLElement>('.shellRoot')?.dataset.theme,
      document.querySelector<HTMLElement>('[data-screen="setup"]')?.dataset.theme,
    ]);
    expect(themes).toEqual([theme, theme, theme]);
    backgrounds[theme] = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    await page.mouse.move(0, 0);
    await page.waitForTimeout(250);
    await page.screenshot({ path: `${SHOTS}/setup-${theme}.png`, fullPage: true });
  }
  expect(backgrounds).toEqual({
    dark: 'rgb(20, 20, 18)',
    sepia: 'rgb(242, 234, 211)',
    forest: 'rgb(17, 26, 17)',
    light: 'rgb(247, 246, 243)',
  });
});
