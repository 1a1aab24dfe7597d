// Hand-edited sessions.json at its edges, through the real store with the stand-in host. Dated in
// local time; CI runs this folder again under other zones (see streaks.test.ts), two of them
// zones that skipped a calendar date.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { DEFAULT_CONFIG } from '../session/config';
import type { SessionRecord } from '../session/sessionRecord';
import { FakeHost } from '../tests/fakeHost';
import { SESSIONS_PATH, STATS_PATH } from '../storage/paths';
import { historySessions, wordsByDay } from './historyDays';
import { forgetSessionStore, getSessions, lastSavedHistory, saveSession } from './sessionStore';
import { local, sessionAt } from './testRecords';

const NOW = local(2024, 3, 20, 18);
let host: FakeHost;

const fileForm = (value: unknown) => JSON.stringify(value, null, 2);
const storedStats = () => JSON.parse(host.text(STATS_PATH)!);
/** The file's text with a byte-order mark, if any, left in. */
const rawList = () => new TextDecoder('utf-8', { ignoreBOM: true }).decode(host.files.get(SESSIONS_PATH));
const asideFiles = () => [...host.files.keys()].filter((key) => key.includes('.corrupt-'));
/** What the page does when the page closes and opens again: only local storage and the files remain. */
const reload = () => forgetSessionStore();

// WebKit's parser may give up on input nested this deep, with a RangeError: the store must
// never hand it a deep entry, so here no parser takes one.
const parse = JSON.parse;
function parserThatGivesUpOnDeepInput() {
  vi.spyOn(JSON, 'parse').mockImplementation((text: string, reviver?: Parameters<typeof JSON.parse>[1]) => {
    if (/[[{]{1000}/.test(text)) throw new RangeError('Maximum call stack size exceeded.');
    return parse(text, reviver);
  });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  host = new FakeHost().install();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const nested = (depth: number) => '['.repeat(depth) + ']'.repeat(depth);
const indented = (record: unknown) => `  ${fileForm(record).replace(/\n/g, '\n  ')}`;

describe('a list holding an entry nested too deep to use is kept, and built on', () => {
  const [a, b] = [sessionAt(local(2024, 3, 18), 30), sessionAt(local(2024, 3, 19), 50)];
  const deepRecord = (depth: number) => `{"id": "2024-03-17_deep", "createdAt": "2024-03-17T10:00:00.000Z", "wordCount": 70, "config": {"junk": ${nested(depth)}}}`;

  test.each([
    ['a list nested 100,000 deep', nested(100_000), []],
    ['a 20 KB list nested 10,000 deep', nested(10_000), []],
    ['records around an entry nested 10,000 deep', `[\n${indented(a)},\n  ${nested(10_000)},\n${indented(b)}\n]`, [a, b]],
    ['records and a record whose settings nest 10,000 deep', `[\n${indented(a)},\n  ${deepRecord(10_000)},\n${indented(b)}\n]`, [a, b]],
    ['a compact list with a deep entry, behind a byte-order mark', `\uFEFF[${JSON.stringify(a)},${nested(5_000)}]  \n`, [a]],
  ])('%s: its bytes stay, the new records follow, and history and totals skip the deep entry', async (_name, text, usable) => {
    parserThatGivesUpOnDeepInput();
    host.setText(SESSIONS_PATH, text);
    const kept = text.slice(0, text.trimEnd().length - 1).trimEnd();
    const first = sessionAt(local(2024, 3, 20, 9), 100);
    await saveSession(first);
    expect(rawList()).toBe(`${kept},\n${indented(first)}\n]`);
    expect(lastSavedHistory()?.list).toEqual([...usable, first]);
    const words = usable.reduce((sum, record) => sum + record.wordCount, 100);
    expect(storedStats()).toMatchObject({ totalSessions: usable.length + 1, totalWords: words });

    reload();
    expect(await getSessions()).toEqual([...usable, first]);
    const second = sessionAt(local(2024, 3, 20, 10), 5);
    await saveSession(second);
    expect(rawList()).toBe(`${kept},\n${indented(first)},\n${indented(second)}\n]`);
    expect(storedStats()).toMatchObject({ totalSessions: usable.length + 2, totalWords: words + 5 });
    expect(asideFiles()).toEqual([]);
  });

  test('records nested no deeper than the page itself writes them are read as records', async () => {
    // The deepest setting the settings reader keeps, inside a record's configuration.
    const deepest = { ...sessionAt(local(2024, 3, 19), 40), config: { ...DEFAULT_CONFIG, junk: parse(nested(64)) } };
    host.setText(SESSIONS_PATH, fileForm([deepest]));
    await saveSession(sessionAt(local(2024, 3, 20, 9), 1));
    expect(storedStats()).toMatchObject({ totalSessions: 2, totalWords: 41 });
  });

  test('a deep list as the fallback copy of a plain browser is moved aside whole, and a new list begun', async () => {
    host.uninstall();
    parserThatGivesUpOnDeepInput();
    const copy = `[${JSON.stringify(a)},${nested(100_000)}]`;
    localStorage.setItem(SESSIONS_PATH, copy);
    expect(await getSessions()).toEqual([a]);
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    const aside = Object.keys(localStorage).filter((key) => key.includes('.corrupt-'));
    expect(aside.map((key) => localStorage.getItem(key))).toEqual([copy]);
    expect(parse(localStorage.getItem(SESSIONS_PATH)!)).toEqual([record]);
  });
});

describe('totals are whole numbers', () => {
  /** A list whose records hold these number texts as their words, as a hand edit leaves them. */
  const listWithWords = (counts: readonly string[]) => {
    const records = counts.map((_, i) => ({ ...sessionAt(local(2024, 3, 19)), wordCount: `#${i}` }));
    return counts.reduce((text, count, i) => text.replace(`"#${i}"`, count), fileForm(records));
  };

  test.each([
    ['1e308 twice, which would sum to Infinity', ['1e308', '1e308'], 0],
    ['1e999, which reads as Infinity', ['1e999', '7'], 7],
    ['beyond the safe integers', ['9007199254740992', '40'], 40],
    ['fractions and negatives', ['2.5', '-3', '-0', '40'], 40],
    ['the largest safe count', ['9007199254740991', '1'], 9007199254740992],
  ])('%s: only whole counts add up, in stats.json and the history', async (_name, counts, total) => {
    host.setText(SESSIONS_PATH, listWithWords(counts));
    await saveSession(sessionAt(local(2024, 3, 20, 9), 0));
    expect(host.text(STATS_PATH)).toContain(`"totalWords": ${total},`);
    const history = wordsByDay(historySessions(await getSessions()));
    expect(history.get('2024-03-19')).toBe(total);
  });
});

describe('the streak walk ends in a zone that skipped a date', () => {
  const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;

  // Kiritimati went from 30 December 1994 straight to 1 January 1995, Apia from 29 December 2011
  // to the 31st. A session on every day from four days before the skipped date to the day after:
  // there, the streak counts the days after the gap; elsewhere every day.
  test.each([
    ['Pacific/Kiritimati', local(1994, 12, 27), local(1995, 1, 2), 2],
    ['Pacific/Apia', local(2011, 12, 26), local(2012, 1, 1), 2],
  ])('%s', async (skipping, from, to, after) => {
    const records: SessionRecord[] = [];
    let days = 0;
    for (let day = new Date(from); day <= to; day = new Date(day.getFullYear(), day.getMonth(), day.getDate() + 1, 12)) {
      records.push(sessionAt(day));
      days += 1;
    }
    host.setText(SESSIONS_PATH, fileForm(records.slice(0, -1)));
    vi.setSystemTime(new Date(to.getFullYear(), to.getMonth(), to.getDate(), 20));
    await saveSession(records[records.length - 1]);
    expect(storedStats()).toMatchObject({ totalSessions: days, currentStreak: zone === skipping ? after : days });
  });
});

describe('extra settings go after the thirteen known ones in each record', () => {
  const withExtras = (hour: number) => ({
    ...sessionAt(local(2024, 3, 20, hour)),
    config: { ...DEFAULT_CONFIG, 7: 'seven', zeta: true } as SessionRecord['config'],
  });
  const configMembers = (text: string) => [...text.matchAll(/^ {6}"([^"]+)":/gm)].map((match) => match[1]);
  const known = Object.keys(DEFAULT_CONFIG);

  test('as saved, after a restart, and in a list written anew', async () => {
    const first = withExtras(8);
    await saveSession(first);
    const written = host.text(SESSIONS_PATH)!;
    expect(configMembers(written)).toEqual([...known, '7', 'zeta']);
    expect(parse(written)).toEqual([first]);

    reload();
    await saveSession(withExtras(9));
    const grown = host.text(SESSIONS_PATH)!;
    expect(grown.startsWith(written.slice(0, -2))).toBe(true);
    expect(configMembers(grown)).toEqual([...known, '7', 'zeta', ...known, '7', 'zeta']);

    // Compact, as a hand edit may leave it: written anew in the file form, in stored order.
    host.setText(SESSIONS_PATH, JSON.stringify(parse(grown)));
    reload();
    await saveSession(withExtras(10));
    expect(configMembers(host.text(SESSIONS_PATH)!)).toEqual(Array(3).fill([...known, '7', 'zeta']).flat());
  });
});
