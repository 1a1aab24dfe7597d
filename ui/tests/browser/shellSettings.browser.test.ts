// Settings in a plain browser: one compact local-storage item, without the title, that a
// reload brings back.
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage } from './chromium';

const KEY = 'quillstreak/settings.json';
let browser: Browser;
beforeAll(async () => { browser = await launchBrowser(); });
afterAll(async () => { await browser?.close(); });

test('settings survive a reload as one compact item without the title', async () => {
  const { context, page, errors } = await openPage(browser);
  await page.getByRole('button', { name: '1500', exact: true }).click();
  await page.locator('.mode_kamikaze').click();
  await page.getByRole('button', { name: 'Forest' }).click();
  await page.getByRole('button', { name: 'Mono' }).click();
  await page.getByRole('switch', { name: 'Auto-save' }).click();
  await page.getByPlaceholder('Session title (optional)').fill('Chapter one');

  await page.waitForFunction((key) => localStorage.getItem(key)?.includes('"autoSave":false'), KEY);
  const item = await page.evaluate((key) => localStorage.getItem(key)!, KEY);
  expect(item).toBe('{"wordGoal":1500,"timeLimit":25,"mode":"kamikaze","gracePeriod":10,"penaltyStyle":"red",'
    + '"soundStyle":"none","theme":"forest","fontFamily":"mono","fontSize":18,"allowPause":true,'
    + '"blockInternet":false,"autoSave":false}');
  expect(await page.evaluate(() => Object.keys(localStorage))).toEqual([KEY]);

  await page.reload();
  await page.waitForFunction(() => document.documentElement.dataset.theme === 'forest');
  expect(await page.locator('.goalVal').allTextContents()).toEqual(['1500', '25 min']);
  expect(await page.locator('.modeActive .modeName').textContent()).toBe('Kamikaze');
  expect(await page.locator('.fontBtnActive').textContent()).toBe('Mono');
  expect(await page.getByRole('switch', { name: 'Auto-save' }).getAttribute('aria-checked')).toBe('false');
  expect(await page.getByPlaceholder('Session title (optional)').inputValue()).toBe('');
  expect(await page.evaluate(() => Object.keys(localStorage))).toEqual([KEY]);
  expect(errors).toEqual([]);
  await context.close();
});
