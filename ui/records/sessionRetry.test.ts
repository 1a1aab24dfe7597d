// What the session store does when a save cannot finish at once: when the summary's note shows,
// the shared retry, totals that wait for it, a folder that has gone, and the wait at close.
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { loadFileService } from '../storage/services';
import { FakeHost } from '../tests/fakeHost';
import { SESSIONS_PATH, STATS_PATH } from '../storage/paths';
import { DEFAULT_STATS, forgetSessionStore, resumeUnsavedSessions, saveSession } from './sessionStore';
import { isUnsaved, saveHasFailed, subscribeUnsaved } from './unsavedSessions';
import { local, sessionAt } from './testRecords';

let host: FakeHost;

// The wrappers' chunk loads on real timers; these tests run on fake ones.
beforeAll(async () => { await loadFileService(); });
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(local(2024, 3, 20, 18));
  host = new FakeHost().install();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const fileForm = (value: unknown) => JSON.stringify(value, null, 2);
const storedList = () => JSON.parse(host.text(SESSIONS_PATH)!) as { id: string }[];
const storedStats = () => JSON.parse(host.text(STATS_PATH)!);

describe('the summary\u2019s note', () => {
  test('an ordinary save never says "not saved", not even while it is on its way', async () => {
    let answer = () => {};
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file' && !answered
      ? new Promise((resolve) => { answer = () => { answered = true; resolve(host.respond(call)); }; })
      : undefined);
    let answered = false;
    const record = sessionAt(local(2024, 3, 20, 9));
    const said: boolean[] = [];
    subscribeUnsaved(() => said.push(saveHasFailed(record)));
    const saving = saveSession(record);
    await vi.advanceTimersByTimeAsync(0);
    expect(isUnsaved(record)).toBe(true);
    expect(saveHasFailed(record)).toBe(false);
    answer();
    await saving;
    expect(said).not.toContain(true);
    expect(isUnsaved(record)).toBe(false);
  });

  test('a session that ends while an earlier one is being saved is not said to have failed', async () => {
    let answer = () => {};
    let held = true;
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file' && held
      ? new Promise((resolve) => { answer = () => { held = false; resolve(host.respond(call)); }; })
      : undefined);
    const first = sessionAt(local(2024, 3, 20, 9));
    const second = sessionAt(local(2024, 3, 20, 10));
    const saves = [saveSession(first)];
    await vi.advanceTimersByTimeAsync(0);
    saves.push(saveSession(second));
    answer();
    await saves[0];
    expect(saveHasFailed(second)).toBe(false);
    await saves[1];
    expect(storedList().map((r) => r.id)).toEqual([first.id, second.id]);
  });

  test.each([
    ['the file refused (and its copy went to local storage only)', () => { host.hook = (call) => (call.command === 'plugin:fs|write_text_file' ? Promise.reject('No space left on device (os error 28)') : undefined); }],
    ['sessions.json cannot be read now', () => { host.setText(SESSIONS_PATH, '[]'); host.unreadable.add(SESSIONS_PATH); }],
  ])('shows once a save has failed: %s', async (_name, fault) => {
    fault();
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record).catch(() => undefined);
    expect(saveHasFailed(record)).toBe(true);
  });
});

describe('a folder removed while the page runs', () => {
  test('a session save makes it again and lands in the file at once: no fallback, no note', async () => {
    await saveSession(sessionAt(local(2024, 3, 19)));
    host.removeFolder('quillstreak');
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    expect(storedList().map((r) => r.id)).toEqual([record.id]);
    expect(localStorage.getItem(SESSIONS_PATH)).toBeNull();
    expect(saveHasFailed(record)).toBe(false);
    expect(isUnsaved(record)).toBe(false);
    expect(host.text(STATS_PATH)).toBeDefined();
  });
});

describe('totals that could not be written', () => {
  const STORED = fileForm({ ...DEFAULT_STATS, totalSessions: 2, longestStreak: 9 });

  test('go out on the retry, without waiting for the next save', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    host.setText(STATS_PATH, STORED);
    host.unreadable.add(STATS_PATH);
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    expect(host.text(STATS_PATH)).toBe(STORED);
    host.unreadable.delete(STATS_PATH);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(storedStats()).toMatchObject({ totalSessions: 1, currentStreak: 1, longestStreak: 9 });
  });

  test('go out with the next start when the page was closed first', async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    host.setText(STATS_PATH, STORED);
    host.unreadable.add(STATS_PATH);
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    forgetSessionStore();
    host.unreadable.delete(STATS_PATH);
    await resumeUnsavedSessions();
    expect(storedStats()).toMatchObject({ totalSessions: 1, longestStreak: 9 });
    expect(localStorage.getItem('quillstreak/stats-behind')).toBeNull();
  });
});

test('a save on its way when the window closes is waited for', async () => {
  const held: (() => void)[] = [];
  host.hook = (call) => (call.command === 'plugin:fs|read_text_file'
    ? new Promise((resolve, reject) => { held.push(() => { try { resolve(host.respond(call)); } catch (e) { reject(e); } }); })
    : undefined);
  const record = sessionAt(local(2024, 3, 20, 9));
  void saveSession(record);
  const waits: Promise<unknown>[] = [];
  window.dispatchEvent(new CustomEvent('quillstreak:closing', { detail: { waitUntil: (p: Promise<unknown>) => waits.push(p) } }));
  let closed = false;
  const closing = Promise.allSettled(waits).then(() => { closed = true; });
  await vi.advanceTimersByTimeAsync(0);
  expect(closed).toBe(false);
  host.hook = undefined;
  held.forEach((answer) => answer());
  await closing;
  expect(storedList().map((r) => r.id)).toEqual([record.id]);
  expect(host.text(STATS_PATH)).toBeDefined();
});
