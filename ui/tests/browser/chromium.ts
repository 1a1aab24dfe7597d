// Debian's Chromium, driven by playwright-core; never a downloaded browser.
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, inject } from 'vitest';

export async function launchBrowser(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--autoplay-policy=no-user-gesture-required',
    ],
  });
}

/** A fresh context (empty local storage) with the built page open at its start. */
export async function openPage(browser: Browser, options: { locale?: string } = {}): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 }, locale: options.locale ?? 'en-US' });
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => {
    // The browser asks for a favicon by itself; the page has none.
    if (m.type() === 'error' && !m.location().url.endsWith('/favicon.ico')) errors.push(m.text());
  });
  await page.goto(inject('baseUrl'));
  return { context, page, errors };
}

/**
 * One browser for the test file. Pages opened through the returned function (as openPage does)
 * are closed after the test that opened them.
 */
export function pageOpener() {
  let browser: Browser | undefined;
  const open: BrowserContext[] = [];
  beforeAll(async () => { browser = await launchBrowser(); });
  afterAll(async () => { await browser?.close(); });
  afterEach(async () => { await Promise.all(open.splice(0).map((context) => context.close())); });
  return async (options: { locale?: string } = {}) => {
    const opened = await openPage(browser!, options);
    open.push(opened.context);
    return opened;
  };
}
