// The writing screen in Chromium: progress, pause, formatting, typed patterns, undo, the
// in-session sliders, the streak pill, and the way out to the summary.
import { mkdirSync } from 'node:fs';
import { beforeAll, describe, expect, test } from 'vitest';
import type { BrowserContext, Page } from 'playwright-core';
import { pageOpener } from './chromium';

const openPage = pageOpener();

const SHOTS = '/tmp/shots';

let context: BrowserContext | undefined;
let errors: string[] = [];

beforeAll(async () => {
  mkdirSync(SHOTS, { recursive: true });
});

/** Stores the settings as a settings file would hold them, then starts writing. */
async function startWriting(settings: Record<string, unknown> = {}): Promise<Page> {
  const opened = await openPage();
  context = opened.context;
  errors = opened.errors;
  const { page } = opened;
  await page.evaluate((stored) => {
    localStorage.setItem('quillstreak/settings.json', JSON.stringify(stored));
  }, { autoSave: false, ...settings });
  await page.reload();
  await page.getByRole('button', { name: 'Start writing' }).click();
  await page.locator('[data-screen="session"] .editor').waitFor();
  // The editor takes the focus on a zero-delay timer; keys typed before it would go astray.
  await page.waitForFunction(() => document.activeElement?.classList.contains('editor'));
  return page;
}

const editor = (page: Page) => page.locator('[data-screen="session"] .editor');
const wordsValue = (page: Page) => page.locator('.miniStatItem').nth(0).locator('.miniBarVal');
const wordsFill = (page: Page) => page.locator('.miniBarFillWords');
const timeValue = (page: Page) => page.locator('.miniStatItem').nth(1).locator('.miniBarVal');
const fmtButton = (page: Page, title: string) => page.locator(`.fmtBtn[title="${title}"]`);
const isActive = (page: Page, title: string) => fmtButton(page, title).evaluate((el) => el.classList.contains('fmtActive'));
const innerHtml = (page: Page) => editor(page).evaluate((el) => el.innerHTML);
const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** Polls until the check holds; the screen redraws at least once a second. */
async function until(check: () => Promise<boolean>, timeoutMs = 3000): Promise<void> {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error('condition not reached in time');
    await sleep(100);
  }
}

describe('a fresh session', () => {
  test('takes the focus, shows the hint, and counts words and time as the writer types', async () => {
    const page = await startWriting();
    await until(() => editor(page).evaluate((el) => document.activeElement === el));
    const hint = await page.locator('.editor p.is-editor-empty').evaluate((el) => getComputedStyle(el, '::before').content);
    expect(hint).toBe('"Start writing\u2026"');
    expect(await wordsValue(page).innerText()).toBe('0 / 500');

    await page.keyboard.type('one two three four five six seven eight nine ten');
    await until(async () => (await wordsValue(page).innerText()) === '10 / 500');
    expect(await wordsFill(page).evaluate((el) => (el as HTMLElement).style.width)).toBe('2%');
    expect(await page.locator('.editor .is-editor-empty').count()).toBe(0);

    await until(async () => (await timeValue(page).innerText()) === '0:02', 4000);
    expect(await page.locator('.panelRow', { hasText: 'Time elapsed' }).locator('.panelRowVal').innerText()).toBe('0:02');
    expect(await page.locator('.panelRow', { hasText: /^Words\d/ }).locator('.panelRowVal').innerText()).toBe('10');
    expect(errors).toEqual([]);
  });

  test('shows the first streak as "0 days" and the stored choices in the panel', async () => {
    const page = await startWriting({ wordGoal: 750, timeLimit: 40, mode: 'kamikaze' });
    expect(await page.locator('.streakPill').innerText()).toMatch(/Streak\s*0 days/);
    expect(await page.locator('.panelRow', { hasText: 'Words goal' }).locator('.panelRowVal').innerText()).toBe('750 words');
    expect(await page.locator('.panelRow', { hasText: 'Time limit' }).locator('.panelRowVal').innerText()).toBe('40 min');
    expect(await page.locator('.panelRow', { hasText: 'Mode' }).locator('.panelRowVal').innerText()).toBe('kamikaze');
    expect(await page.locator('.modeBadge_kamikaze').innerText()).toBe('KAMIKAZE');
  });
});

describe('pause', () => {
  test('makes the editor read-only, shows the bar and stops the clock; resume restores all', async () => {
    const page = await startWriting();
    await page.keyboard.type('before');
    await until(async () => (await timeValue(page).innerText()) === '0:01', 3000);

    await page.locator('.iconBtn[title="Pause"]').click();
    expect(await editor(page).getAttribute('contenteditable')).toBe('false');
    expect(await page.locator('.pauseBar').isVisible()).toBe(true);
    expect(await page.locator('.pauseLabel').innerText()).toBe('Paused');
    const pauseButton = page.locator('.iconBtn[title="Resume"]');
    expect(await pauseButton.evaluate((el) => el.classList.contains('iconBtnActive'))).toBe(true);
    expect(await pauseButton.locator('path').getAttribute('d')).toBe('M4 2.5l8 4.5-8 4.5V2.5z');

    const frozen = await timeValue(page).innerText();
    await editor(page).click();
    await page.keyboard.type(' during');
    await sleep(2200);
    expect(await timeValue(page).innerText()).toBe(frozen);
    expect(await editor(page).innerText()).toBe('before');

    await page.locator('.resumeBtn').click();
    expect(await editor(page).getAttribute('contenteditable')).toBe('true');
    expect(await page.locator('.pauseBar').isVisible()).toBe(false);
    expect(await page.locator('.iconBtn[title="Pause"] rect').count()).toBe(2);
    await until(async () => (await timeValue(page).innerText()) !== frozen, 3000);
    await editor(page).click();
    await page.keyboard.press('End');
    await page.keyboard.type(' after');
    expect(await editor(page).innerText()).toBe('before after');
  });

  test('has no button and no bar when pausing is off', async () => {
    const page = await startWriting({ allowPause: false });
    expect(await page.locator('.iconBtn[title="Pause"]').count()).toBe(0);
    expect(await page.locator('.iconBtn[title="Side panel"]').count()).toBe(1);
  });
});

describe('format buttons', () => {
  test('bold and italic apply to the selection and light up', async () => {
    const page = await startWriting();
    await page.keyboard.type('strong words');
    await page.keyboard.press('Control+a');
    await fmtButton(page, 'Bold').click();
    await until(() => isActive(page, 'Bold'));
    await fmtButton(page, 'Italic').click();
    await until(() => isActive(page, 'Italic'));
    expect(await innerHtml(page)).toBe('<p><strong><em>strong words</em></strong></p>');

    await fmtButton(page, 'Bold').click();
    await until(async () => !(await isActive(page, 'Bold')));
    expect(await innerHtml(page)).toBe('<p><em>strong words</em></p>');
    expect(await isActive(page, 'Italic')).toBe(true);
  });

  test('the four alignments set the block and only the chosen button lights up', async () => {
    const page = await startWriting();
    await page.keyboard.type('aligned text');
    const titles = ['Align left', 'Align center', 'Align right', 'Align justify'];
    for (const title of titles) expect(await isActive(page, title)).toBe(false);

    for (const [index, title] of titles.entries()) {
      await fmtButton(page, title).click();
      const align = title.slice('Align '.length);
      await until(async () => (await Promise.all(titles.map((t) => isActive(page, t)))).join() === titles.map((_, i) => i === index).join());
      expect(await editor(page).locator('p').evaluate((el) => el.style.textAlign)).toBe(align);
    }
    // The focus went back to the editor, so typing goes on where it was.
    await page.keyboard.type('!');
    expect(await editor(page).innerText()).toBe('aligned text!');
  });

  test('work while paused on a selection made with the mouse', async () => {
    const page = await startWriting();
    await page.keyboard.type('paused text');
    await page.locator('.iconBtn[title="Pause"]').click();
    await editor(page).locator('p').dblclick();
    await fmtButton(page, 'Bold').click();
    await until(async () => (await innerHtml(page)).includes('<strong>'));
    expect(await editor(page).getAttribute('contenteditable')).toBe('false');
  });
});

describe('typed patterns and undo', () => {
  test('heading, list, quote, rule and bold arise from what is typed', async () => {
    const page = await startWriting();
    const k = page.keyboard;
    await k.type('# Title');
    await k.press('Enter');
    await k.type('- item');
    await k.press('Enter');
    await k.press('Enter');
    await k.type('> quoted');
    await k.press('Enter');
    await k.press('Enter');
    await k.type('---');
    await k.type('some **bold** text');
    const html = await innerHtml(page);
    expect(html).toContain('<h1>Title</h1>');
    expect(html).toContain('<ul><li><p>item</p></li></ul>');
    expect(html).toContain('<blockquote><p>quoted</p></blockquote>');
    expect(html).toContain('<hr');
    expect(html).toContain('<p>some <strong>bold</strong> text</p>');
  });

  test('Ctrl+Z takes back the last step and the count follows', async () => {
    const page = await startWriting();
    await page.keyboard.type('kept words');
    await sleep(700);
    await page.keyboard.type(' undone');
    await until(async () => (await wordsValue(page).innerText()) === '3 / 500');
    await page.keyboard.press('Control+z');
    expect(await editor(page).innerText()).toBe('kept words');
    await until(async () => (await wordsValue(page).innerText()) === '2 / 500');
  });
});

describe('side panel', () => {
  test('zen has no Grace slider; the others have it', async () => {
    const zen = await startWriting({ mode: 'zen' });
    expect(await zen.locator('.msliderLabel').allInnerTexts()).toEqual(['Font size']);
    expect(await zen.locator('.modeBadge_zen').count()).toBe(1);
    await context?.close();

    const pressure = await startWriting({ mode: 'pressure', gracePeriod: 12 });
    expect(await pressure.locator('.msliderLabel').allInnerTexts()).toEqual(['Grace', 'Font size']);
    expect(await pressure.locator('.msliderVal').allInnerTexts()).toEqual(['12s', '18']);
  });

  test('the sliders change the session only, and closing the panel hides End session', async () => {
    const page = await startWriting({ gracePeriod: 10, fontSize: 18 });
    await page.locator('.mslider', { hasText: 'Font size' }).locator('input').fill('22');
    expect(await page.locator('.editorContainer').evaluate((el) => (el as HTMLElement).style.fontSize)).toBe('22px');
    await page.locator('.mslider', { hasText: 'Grace' }).locator('input').fill('30');
    expect(await page.locator('.mslider', { hasText: 'Grace' }).locator('.msliderVal').innerText()).toBe('30s');
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('quillstreak/settings.json') ?? '{}'));
    expect(stored).toMatchObject({ gracePeriod: 10, fontSize: 18 });

    await page.locator('.iconBtn[title="Side panel"]').click();
    // Only the hairline border (drawn 1 px wide) is left of the panel, and nothing of it can be reached.
    await until(() => page.locator('.panel').evaluate((el) => el.getBoundingClientRect().width <= 1));
    expect(await page.locator('.panel').evaluate((el) => getComputedStyle(el).opacity)).toBe('0');
    const endReachable = await page.locator('.endBtn').evaluate((el) => {
      const box = el.getBoundingClientRect();
      return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2) === el;
    });
    expect(endReachable).toBe(false);
    expect(await page.locator('.iconBtn[title="Side panel"]').evaluate((el) => el.classList.contains('iconBtnActive'))).toBe(false);
  });
});

describe('ending', () => {
  test('"End session" leads to the summary and stores the record with its HTML', async () => {
    const page = await startWriting({ gracePeriod: 10, fontSize: 18, sessionTitle: 'ignored' });
    await page.keyboard.type('Short story here');
    await page.keyboard.press('Control+a');
    await fmtButton(page, 'Align center').click();
    await page.locator('.mslider', { hasText: 'Grace' }).locator('input').fill('25');
    await until(async () => (await wordsValue(page).innerText()) === '3 / 500');
    await page.locator('.endBtn').click();
    await page.locator('[data-screen="summary"]').waitFor();

    await until(() => page.evaluate(() => localStorage.getItem('quillstreak/sessions.json') !== null));
    const sessions = await page.evaluate(() => JSON.parse(localStorage.getItem('quillstreak/sessions.json')!));
    expect(sessions).toHaveLength(1);
    expect(sessions[0]).toMatchObject({
      wordCount: 3,
      charCount: 16,
      text: '<p style="text-align: center">Short story here</p>',
      config: { gracePeriod: 25, fontSize: 18 },
    });
    expect(await page.locator('[data-screen="session"]').count()).toBe(0);
    expect(errors).toEqual([]);
  });
});

describe('looks', () => {
  test.each(['light', 'dark'])('the writing screen in the %s theme', async (theme) => {
    const page = await startWriting({ theme, sessionTitle: '', mode: 'pressure' });
    const k = page.keyboard;
    await k.type('# Morning pages');
    await k.press('Enter');
    await k.type('The kettle sang while the words came, one after another, without a pause. ');
    await k.press('Control+b');
    await k.type('Keep going');
    await k.press('Control+b');
    await k.type(' and never look back.');
    await k.press('Enter');
    await k.type('- first thought');
    await until(async () => (await timeValue(page).innerText()) !== '0:00', 3000);
    await page.screenshot({ path: `${SHOTS}/writing-${theme}.png` });
    await page.locator('.iconBtn[title="Pause"]').click();
    await page.screenshot({ path: `${SHOTS}/writing-${theme}-paused.png` });
    expect(errors).toEqual([]);
  });

  test('the empty screen with its hint and a long title', async () => {
    const opened = await openPage();
    context = opened.context;
    const { page } = opened;
    await page.getByRole('button', { name: 'Start writing' }).waitFor();
    // The title is typed on the setup screen; it is never stored in the settings file.
    await page.getByPlaceholder('Session title (optional)').fill('A very long session title that will certainly not fit in the bar');
    await page.getByRole('button', { name: 'Start writing' }).click();
    await page.locator('[data-screen="session"] .editor').waitFor();
    await page.screenshot({ path: `${SHOTS}/writing-empty.png` });
    const sessionTitle = page.locator('.sessionTitle');
    expect(await sessionTitle.evaluate((el) => el.scrollWidth > el.clientWidth)).toBe(true);
    expect(await sessionTitle.evaluate((el) => el.getBoundingClientRect().width)).toBeLessThanOrEqual(220);
  });
});
