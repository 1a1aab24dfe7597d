import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchBrowser, openPage } from './chromium';

let browser: Browser;
beforeAll(async () => { browser = await launchBrowser(); });
afterAll(async () => { await browser?.close(); });

test('the built page loads with its title and root block', async () => {
  const { page, context, errors } = await openPage(browser);
  expect(await page.title()).toBe('QuillStreak');
  expect(await page.locator('#root').count()).toBe(1);
  expect(errors).toEqual([]);
  await context.close();
});
