// A whole session in a plain browser, ending on the summary: its figures against the stored
// record, the title edit reaching the export names, the three downloads, and the way back.
import { mkdirSync, readFileSync } from 'node:fs';
import { strFromU8, unzipSync } from 'fflate';
import { afterAll, beforeAll, expect, test } from 'vitest';
import type { Browser, Download, Page } from 'playwright-core';
import { launchBrowser, openPage } from './chromium';

const SHOTS = '/tmp/shots';
const TITLE = 'Morning pages';
const TEXT = 'Plan\n\nOne two three\nfour five\n\nlet a = 1;\nb';

let browser: Browser;
beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
  browser = await launchBrowser();
});
afterAll(async () => { await browser?.close(); });

/** A heading, a paragraph with bold and a hard break, and a code block of two lines. */
async function writeSession(page: Page): Promise<void> {
  await page.getByPlaceholder('Session title (optional)').fill(TITLE);
  await page.getByRole('button', { name: 'Start writing' }).click();
  const editor = page.locator('#editor-wrap .ProseMirror');
  await editor.waitFor();
  await editor.click();
  await page.keyboard.press('Control+Alt+2');
  await page.keyboard.type('Plan');
  await page.keyboard.press('Enter');
  await page.keyboard.type('One ');
  await page.keyboard.press('Control+b');
  await page.keyboard.type('two');
  await page.keyboard.press('Control+b');
  await page.keyboard.type(' three');
  await page.keyboard.press('Shift+Enter');
  await page.keyboard.type('four five');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Control+Alt+c');
  await page.keyboard.type('let a = 1;');
  await page.keyboard.press('Enter');
  await page.keyboard.type('b');
  await page.waitForTimeout(1500);
  await page.getByRole('button', { name: 'End session' }).first().click();
  await page.locator('[data-screen="summary"] .heroNum').waitFor();
}

async function storedSessions(page: Page): Promise<Record<string, any>[]> {
  await page.waitForFunction(() => localStorage.getItem('quillstreak/stats.json') !== null);
  return JSON.parse(await page.evaluate(() => localStorage.getItem('quillstreak/sessions.json')!));
}

async function download(page: Page, caption: string): Promise<{ name: string; bytes: Uint8Array }> {
  const [file] = await Promise.all([page.waitForEvent('download'), page.getByRole('button', { name: caption }).click()]) as [Download, unknown];
  return { name: file.suggestedFilename(), bytes: new Uint8Array(readFileSync((await file.path())!)) };
}

const localToday = (page: Page) => page.evaluate(() => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
});

test('a full session ends on the summary, exports, and leads back to the setup', async () => {
  const { context, page, errors } = await openPage(browser);
  const summary = page.locator('[data-screen="summary"]');
  await writeSession(page);

  const [record] = await storedSessions(page);
  expect(record.wordCount).toBe(11);
  expect(record.text).toContain('<h2>Plan</h2>');
  const duration = `${Math.floor(record.durationSec / 60)}:${String(record.durationSec % 60).padStart(2, '0')}`;
  expect(await summary.locator('.heroNum').textContent()).toBe('11');
  expect(await summary.locator('.heroSub').textContent()).toBe(`in ${duration} · pressure mode`);
  expect(await summary.locator('.titleDisplay').textContent()).toBe(TITLE);
  // Shown capitalised, written as they are.
  expect(await summary.locator('.detailRow').evaluateAll((rows) => rows.map((r) => (r as HTMLElement).innerText.replace(/\s+/g, ' ')))).toEqual([
    `Duration ${duration}`, `Characters ${record.charCount}`, 'Mode Pressure', 'Word Goal 500 Words',
    'Time Limit 25 Min', 'Grace Period 10s', 'Penalty Red',
  ]);
  expect(await summary.locator('.mcardVal').allTextContents()).toEqual([record.avgWpm, record.bestWpm, record.pauseCount, record.graceHits].map(String));
  expect(await summary.locator('.paceVal').allTextContents()).toEqual(record.paceSamples.map((s: { wpm: number }) => `${s.wpm} wpm`));
  expect(await summary.locator('.goalBadge').count()).toBe(0);
  // The history was read after the save: it counts this session and its day.
  await expect.poll(() => summary.locator('.historyStat').allTextContents()).toEqual(['11words', '1sessions', '1day streak']);
  await page.mouse.move(0, 0);
  await page.screenshot({ path: `${SHOTS}/summary.png`, fullPage: true });

  const today = await localToday(page);
  const txt = await download(page, '.txt Plain text');
  expect(txt.name).toBe(`morning_pages_${today}.txt`);
  expect(new TextDecoder().decode(txt.bytes)).toBe(TEXT);

  await summary.locator('.titleDisplay').click();
  const field = summary.locator('.titleEdit');
  expect(await field.evaluate((el) => el === document.activeElement)).toBe(true);
  await field.fill('Evening: take 2');
  await field.press('End');
  await page.keyboard.type('x'.repeat(70));
  expect(await field.inputValue()).toHaveLength(80);
  await field.fill('Evening: take 2');
  await field.press('Enter');
  expect(await summary.locator('.titleDisplay').textContent()).toBe('Evening: take 2');

  const md = await download(page, '.md Markdown');
  expect(md.name).toBe(`evening_take_2_${today}.md`);
  expect(new TextDecoder().decode(md.bytes)).toBe(
    `# Evening: take 2\n\n_11 words · ${duration}_\n\n## Plan\n\nOne **two** three\\\nfour five\n\n\`\`\`\nlet a = 1;\nb\n\`\`\`\n\n`);

  const docx = await download(page, '.docx Word doc');
  expect(docx.name).toBe(`evening_take_2_${today}.docx`);
  const documentXml = strFromU8(unzipSync(docx.bytes)['word/document.xml']);
  const paragraphs = [...documentXml.matchAll(/<w:p>(.*?)<\/w:p>/g)].map(([, p]) => ({
    style: /<w:pStyle w:val="(\w+)"/.exec(p)?.[1] ?? null,
    text: [...p.matchAll(/<w:t[^>]*>(.*?)<\/w:t>|<w:br\/>/g)].map((m) => m[1] ?? '\n').join(''),
  }));
  expect(paragraphs).toEqual([
    { style: 'Heading1', text: 'Evening: take 2' },
    { style: null, text: `11 words · ${duration} · pressure` },
    { style: 'Heading2', text: 'Plan' },
    { style: null, text: 'One two three\nfour five' },
    { style: null, text: 'let a = 1;' },
    { style: null, text: 'b' },
    { style: null, text: '' },
  ]);

  await page.getByRole('button', { name: 'Start new session' }).click();
  await page.locator('[data-screen="setup"]').waitFor();
  expect(await page.getByPlaceholder('Session title (optional)').inputValue()).toBe('');
  expect(errors).toEqual([]);
  await context.close();
});
