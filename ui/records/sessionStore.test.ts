// Dated in local time; run also under other time zones (see streaks.test.ts for the commands).
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import type { SessionRecord } from '../session/sessionRecord';
import { FakeHost, type InvokeCall } from '../tests/fakeHost';
import { appStorage } from './appStorage';
import { SESSIONS_PATH, STATS_PATH } from '../storage/paths';
import { DEFAULT_STATS, forgetSessionStore, getSessions, getStats, lastSavedHistory, resumeUnsavedSessions, saveSession, whenSessionSaved } from './sessionStore';
import { isUnsaved } from './unsavedSessions';
import { local, sessionAt } from './testRecords';

const NOW = local(2024, 3, 20, 18);
let host: FakeHost;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'] });
  vi.setSystemTime(NOW);
  host = new FakeHost().install();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const fileForm = (value: unknown) => JSON.stringify(value, null, 2);
const storedList = () => JSON.parse(host.text(SESSIONS_PATH)!) as SessionRecord[];
const storedStats = () => JSON.parse(host.text(STATS_PATH)!);
const ids = (list: SessionRecord[]) => list.map((r) => r.id);
const writesTo = (path: string) => (call: InvokeCall) =>
  call.command === 'plugin:fs|write_text_file' && call.options?.headers?.path === encodeURIComponent(path);
function failWritesOf(path: string, times = Infinity) {
  let left = times;
  const matches = writesTo(path);
  host.hook = (call) => (matches(call) && left-- > 0 ? Promise.reject(`permission denied: ${path}`) : undefined);
}
function asideFiles(): string[] {
  return [...host.files.keys()].filter((key) => /^quillstreak\/(sessions|stats)\.corrupt-.+\.json$/.test(key));
}

test('the first save with neither file: a one-record list and stats in the file form', async () => {
  const record = sessionAt(local(2024, 3, 20, 9), 321);
  await appStorage.saveSession(record);
  expect(host.text(SESSIONS_PATH)).toBe(fileForm([record]));
  expect(host.text(STATS_PATH)).toBe(
    '{\n  "totalSessions": 1,\n  "totalWords": 321,\n  "currentStreak": 1,\n  "longestStreak": 1,\n' +
    `  "lastSessionDate": "${record.createdAt.slice(0, 10)}"\n}`,
  );
  expect(host.folders.has('quillstreak')).toBe(true);
});

describe('streaks through the store', () => {
  const earlier = [15, 16, 18, 19].map((d) => sessionAt(local(2024, 3, d)));

  test.each([[1, 3], [9, 9]])('today, yesterday, the day before and a gap, stored longest %i: longest %i', async (stored, longest) => {
    host.setText(SESSIONS_PATH, fileForm(earlier));
    host.setText(STATS_PATH, fileForm({ ...DEFAULT_STATS, longestStreak: stored }));
    await saveSession(sessionAt(local(2024, 3, 20, 8)));
    expect(storedStats()).toMatchObject({ totalSessions: 5, currentStreak: 3, longestStreak: longest });
  });

  test('three sessions on one day', async () => {
    for (const hour of [8, 12, 16]) await saveSession(sessionAt(local(2024, 3, 20, hour), 50));
    expect(storedStats()).toMatchObject({ totalSessions: 3, totalWords: 150, currentStreak: 1, longestStreak: 1 });
  });

  test('started at 23:50, saved at 00:20: no streak for the new day', async () => {
    vi.setSystemTime(local(2024, 3, 21, 0, 20));
    await saveSession(sessionAt(local(2024, 3, 20, 23, 50)));
    expect(storedStats().currentStreak).toBe(0);
  });

  test('the stats of the last save are what is read days later', async () => {
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    vi.setSystemTime(local(2024, 3, 24, 9));
    expect((await getStats()).currentStreak).toBe(1);
  });

  test('records removed by hand count from the next save on; the longest streak stays', async () => {
    host.setText(SESSIONS_PATH, '[]');
    host.setText(STATS_PATH, fileForm({ ...DEFAULT_STATS, totalSessions: 8, longestStreak: 6 }));
    await saveSession(sessionAt(local(2024, 3, 20, 9), 77));
    expect(storedStats()).toMatchObject({ totalSessions: 1, totalWords: 77, longestStreak: 6 });
  });

  test('with stats.json deleted the longest streak starts again from the current one', async () => {
    host.setText(SESSIONS_PATH, fileForm(earlier));
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    expect(storedStats().longestStreak).toBe(3);
  });
});

describe('the write queue', () => {
  test('two saves issued back to back store both, in call order', async () => {
    const [a, b] = [sessionAt(local(2024, 3, 20, 8)), sessionAt(local(2024, 3, 20, 9))];
    const both = Promise.all([saveSession(a), saveSession(b)]);
    await both;
    expect(ids(storedList())).toEqual([a.id, b.id]);
    expect(storedStats().totalSessions).toBe(2);
  });

  test('a failed step hands its error to its caller; the next step runs in full and takes the stranded record along', async () => {
    host.setText(SESSIONS_PATH, fileForm([sessionAt(local(2024, 3, 19))]));
    failWritesOf(SESSIONS_PATH, 1);
    // Neither the file nor the local copy can take the first record (a full disk takes both).
    const setItem = Storage.prototype.setItem;
    let copyFails = 1;
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (this: Storage, key: string, value: string) {
      if (key === SESSIONS_PATH && copyFails-- > 0) throw new Error('quota exceeded');
      setItem.call(this, key, value);
    });
    const stranded = sessionAt(local(2024, 3, 20, 8));
    const failed = saveSession(stranded);
    const good = sessionAt(local(2024, 3, 20, 9), 40);
    const next = saveSession(good);
    await expect(failed).rejects.toThrow('quota exceeded');
    await next;
    expect(storedList()).toHaveLength(3);
    expect(storedList().slice(1)).toEqual([stranded, good]);
    expect(storedStats()).toMatchObject({ totalSessions: 3, currentStreak: 2 });
  });

  test('whenSessionSaved settles only after every save issued so far, failed ones included', async () => {
    let release = () => {};
    const gate = new Promise<void>((done) => { release = done; });
    const matches = writesTo(STATS_PATH);
    host.hook = (call) => (matches(call) ? gate.then(() => Promise.reject('slow and failing')) : undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new Error('no storage'); });
    const saving = saveSession(sessionAt(local(2024, 3, 20, 9))).catch(() => 'failed');
    let settled = false;
    const waiting = whenSessionSaved().then(() => { settled = true; });
    await new Promise((done) => setTimeout(done, 20));
    expect(settled).toBe(false);
    release();
    await waiting;
    expect(await saving).toBe('failed');
  });
});

describe('nothing stored is lost', () => {
  test('an unparsable sessions.json is set aside under a stamped name before the new list replaces it', async () => {
    const broken = '[{"id": "2024-03-19_old", "wordCount": 12';
    host.setText(SESSIONS_PATH, broken);
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    const stamp = new Date().toISOString().replace(/:/g, '-');
    expect(host.text(`quillstreak/sessions.corrupt-${stamp}.json`)).toBe(broken);
    expect(storedList()).toEqual([record]);
  });

  test('an unparsable stats.json is set aside and the save goes on from the default', async () => {
    host.setText(STATS_PATH, '{"longestStreak": 4');
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    expect(asideFiles().map((path) => host.text(path))).toEqual(['{"longestStreak": 4']);
    expect(storedStats()).toMatchObject({ totalSessions: 1, longestStreak: 1 });
  });

  test('a parsable file is never set aside', async () => {
    host.setText(SESSIONS_PATH, 'null');
    host.setText(STATS_PATH, fileForm({ ...DEFAULT_STATS, longestStreak: 2 }));
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    expect(asideFiles()).toEqual([]);
    expect(storedList()).toHaveLength(1);
    expect(storedStats().longestStreak).toBe(2);
  });

  test('an unparsable file with a valid local copy: the copy is the stored list, as readJson has it', async () => {
    const copy = [sessionAt(local(2024, 3, 19))];
    host.setText(SESSIONS_PATH, '{{');
    localStorage.setItem(SESSIONS_PATH, JSON.stringify(copy));
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    expect(ids(storedList())).toEqual([copy[0].id, expect.any(String)]);
    expect(asideFiles()).toHaveLength(1);
  });

  test('a record whose file write failed stays: the next good save puts both into the file, in order', async () => {
    const first = sessionAt(local(2024, 3, 18));
    host.setText(SESSIONS_PATH, fileForm([first]));
    failWritesOf(SESSIONS_PATH, 1);
    const lost = sessionAt(local(2024, 3, 19));
    await saveSession(lost);
    expect(ids(storedList())).toEqual([first.id]);
    expect(ids(await getSessions())).toEqual([first.id, lost.id]);
    const later = sessionAt(local(2024, 3, 20, 9));
    await saveSession(later);
    expect(ids(storedList())).toEqual([first.id, lost.id, later.id]);
    expect(storedStats()).toMatchObject({ totalSessions: 3, currentStreak: 3 });
    // Once it is all in the file the copy goes, so it cannot bring back records removed later by hand.
    expect(localStorage.getItem(SESSIONS_PATH)).toBeNull();
  });

  test('a record whose local copy the web view dropped (a full disk) still reaches the file with the next save', async () => {
    const first = sessionAt(local(2024, 3, 18));
    host.setText(SESSIONS_PATH, fileForm([first]));
    failWritesOf(SESSIONS_PATH, 1);
    const kept = sessionAt(local(2024, 3, 19));
    await saveSession(kept);
    localStorage.clear();
    const later = sessionAt(local(2024, 3, 20, 9));
    await saveSession(later);
    expect(ids(storedList())).toEqual([first.id, kept.id, later.id]);
  });
});

describe('in a plain browser', () => {
  beforeEach(() => { host.uninstall(); });

  test('both documents live in local storage and each save appends to the list there', async () => {
    const [a, b] = [sessionAt(local(2024, 3, 19)), sessionAt(local(2024, 3, 20, 9))];
    await saveSession(a);
    await saveSession(b);
    expect(JSON.parse(localStorage.getItem(SESSIONS_PATH)!)).toEqual([a, b]);
    expect(JSON.parse(localStorage.getItem(STATS_PATH)!)).toMatchObject({ totalSessions: 2, currentStreak: 2 });
    expect(await getSessions()).toEqual([a, b]);
  });

  test('an unparsable local copy is moved aside, then the new list is stored', async () => {
    localStorage.setItem(SESSIONS_PATH, '[oops');
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    const stamp = new Date().toISOString().replace(/:/g, '-');
    expect(localStorage.getItem(`quillstreak/sessions.corrupt-${stamp}.json`)).toBe('[oops');
    expect(JSON.parse(localStorage.getItem(SESSIONS_PATH)!)).toEqual([record]);
  });
});

describe('reading', () => {
  test('with nothing stored: an empty list and a copy of the default stats', async () => {
    expect(await getSessions()).toEqual([]);
    const stats = await getStats();
    expect(stats).toEqual(DEFAULT_STATS);
    expect(stats).not.toBe(DEFAULT_STATS);
  });

  test('unparsable files with no local copy read as nothing, and reading writes nothing', async () => {
    host.setText(SESSIONS_PATH, '[');
    host.setText(STATS_PATH, '{');
    expect(await getSessions()).toEqual([]);
    expect(await getStats()).toEqual(DEFAULT_STATS);
    expect(asideFiles()).toEqual([]);
  });
});

describe('a file that is there but cannot be read now is never written over', () => {
  const earlier = [sessionAt(local(2024, 3, 18)), sessionAt(local(2024, 3, 19))];

  test('sessions.json unreadable: it stays as it is, the session waits, and goes out once the file reads', async () => {
    host.setText(SESSIONS_PATH, fileForm(earlier));
    host.unreadable.add(SESSIONS_PATH);
    const waiting = sessionAt(local(2024, 3, 20, 8));
    await expect(saveSession(waiting)).rejects.toThrow(/cannot be read now/);
    expect(storedList()).toEqual(earlier);
    expect(host.text(STATS_PATH)).toBeUndefined();
    expect(isUnsaved(waiting)).toBe(true);

    host.unreadable.delete(SESSIONS_PATH);
    const next = sessionAt(local(2024, 3, 20, 9));
    await saveSession(next);
    expect(storedList()).toEqual([...earlier, waiting, next]);
    expect(isUnsaved(waiting)).toBe(false);
    expect(storedStats()).toMatchObject({ totalSessions: 4, currentStreak: 3 });
  });

  test('stats.json unreadable: the stored longest streak is kept, and counts again once it reads', async () => {
    const stats = fileForm({ ...DEFAULT_STATS, totalSessions: 2, longestStreak: 9 });
    host.setText(STATS_PATH, stats);
    host.unreadable.add(STATS_PATH);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    await saveSession(sessionAt(local(2024, 3, 20, 8)));
    expect(host.text(STATS_PATH)).toBe(stats);
    expect(storedList()).toHaveLength(1);

    host.unreadable.delete(STATS_PATH);
    await saveSession(sessionAt(local(2024, 3, 20, 9)));
    expect(storedStats()).toMatchObject({ totalSessions: 2, currentStreak: 1, longestStreak: 9 });
  });

  test('a session kept while the file could not be read goes out with the next start', async () => {
    host.setText(SESSIONS_PATH, fileForm(earlier));
    host.unreadable.add(SESSIONS_PATH);
    const waiting = sessionAt(local(2024, 3, 20, 8));
    await saveSession(waiting).catch(() => undefined);
    // The page is closed and opened again: only local storage and the files remain.
    forgetSessionStore();
    host.unreadable.delete(SESSIONS_PATH);
    await resumeUnsavedSessions();
    expect(storedList()).toEqual([...earlier, waiting]);
    expect(localStorage.getItem('quillstreak/unsaved-sessions.json')).toBeNull();
  });
});

describe('identity of a stored session', () => {
  test('a new session whose id is already in the file is stored all the same', async () => {
    const old = sessionAt(local(2024, 3, 19), 100, '2024-03-20_same');
    host.setText(SESSIONS_PATH, fileForm([old]));
    const twin = sessionAt(local(2024, 3, 20, 9), 50, '2024-03-20_same');
    await saveSession(twin);
    expect(storedList()).toEqual([old, twin]);
  });

  test('a waiting session that did reach the file (its answer was lost) is not stored twice', async () => {
    const reached = sessionAt(local(2024, 3, 20, 8));
    host.setText(SESSIONS_PATH, fileForm([reached]));
    localStorage.setItem('quillstreak/unsaved-sessions.json', JSON.stringify([reached]));
    await resumeUnsavedSessions();
    expect(storedList()).toEqual([reached]);
  });

  test('records removed from sessions.json by hand do not come back from an old fallback copy', async () => {
    const [a, b, c] = [15, 16, 17].map((d) => sessionAt(local(2024, 3, d)));
    localStorage.setItem(SESSIONS_PATH, JSON.stringify([a, b, c]));
    host.setText(SESSIONS_PATH, fileForm([b]));
    const next = sessionAt(local(2024, 3, 20, 9));
    await saveSession(next);
    expect(storedList()).toEqual([b, next]);
  });
});

describe('a list that can be read but not built on', () => {
  const record = () => sessionAt(local(2024, 3, 20, 9));
  const stamp = () => new Date().toISOString().replace(/:/g, '-');

  // A list nested too deep to use is kept and built on: see handEditedLists.test.ts.
  test.each([
    ['not a list', () => '{"sessions": []}'],
    ['not JSON', () => '[{"id": "2024-03-19_old"'],
  ])('%s: set aside byte for byte, and the new session starts a new list', async (_name, make) => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const text = make();
    host.setText(SESSIONS_PATH, text);
    const next = record();
    await saveSession(next);
    expect(host.text(`quillstreak/sessions.corrupt-${stamp()}.json`)).toBe(text);
    expect(storedList()).toEqual([next]);
    expect(isUnsaved(next)).toBe(false);
  });

  test('too large for the host to read: set aside by the host, unread, and a new list begun', async () => {
    const big = fileForm([sessionAt(local(2024, 3, 19))]);
    host.setText(SESSIONS_PATH, big);
    host.hook = (call) => (call.command === 'plugin:fs|read_text_file' && (call.args as { path: string }).path === SESSIONS_PATH
      ? Promise.reject('failed to read file at path: /x/quillstreak/sessions.json with error: the file is too large to read (210000000 bytes, the limit is 67108864)')
      : undefined);
    const next = record();
    await saveSession(next);
    expect(host.text(`quillstreak/sessions.corrupt-${stamp()}.json`)).toBe(big);
    expect(storedList()).toEqual([next]);
  });

  test('a list the host will not take any more (over its body limit) is set aside and a new one begun', async () => {
    const old = sessionAt(local(2024, 3, 19));
    host.setText(SESSIONS_PATH, fileForm([old]));
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    let refused = 0;
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file' && refused++ === 0
      ? Promise.reject('the request body is larger than 268435456 bytes') : undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new DOMException('full', 'QuotaExceededError'); });
    const next = record();
    await saveSession(next);
    expect(host.text(`quillstreak/sessions.corrupt-${stamp()}.json`)).toBe(fileForm([old]));
    expect(storedList()).toEqual([next]);
  });

  test('when the host cannot set the file aside, nothing is written over it and the session waits', async () => {
    host.setText(SESSIONS_PATH, '[oops');
    host.hook = (call) => (call.command === 'plugin:fs|rename' ? Promise.reject('failed to rename: Read-only file system (os error 30)') : undefined);
    const next = record();
    await expect(saveSession(next)).rejects.toThrow(/cannot be read now/);
    expect(host.text(SESSIONS_PATH)).toBe('[oops');
    expect(isUnsaved(next)).toBe(true);
  });
});

describe('nothing ended is lost on a full disk', () => {
  test('a session that reached neither the file nor its copy is retried until it is stored', async () => {
    vi.useRealTimers();
    vi.useFakeTimers();
    vi.setSystemTime(NOW);
    host.setText(SESSIONS_PATH, fileForm([]));
    let full = true;
    host.hook = (call) => (full && call.command === 'plugin:fs|write_text_file' ? Promise.reject('No space left on device (os error 28)') : undefined);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new DOMException('full', 'QuotaExceededError'); });
    const ended = sessionAt(local(2024, 3, 20, 9));
    await expect(saveSession(ended)).rejects.toThrow();
    expect(isUnsaved(ended)).toBe(true);

    await vi.advanceTimersByTimeAsync(5_000);
    expect(isUnsaved(ended)).toBe(true);
    full = false;
    await vi.advanceTimersByTimeAsync(10_000);
    expect(storedList()).toEqual([ended]);
    expect(isUnsaved(ended)).toBe(false);
  });
});

describe('the list the page wrote itself', () => {
  test('is not parsed again: the next save appends to its bytes, and the file form is unchanged', async () => {
    const first = sessionAt(local(2024, 3, 19));
    await saveSession(first);
    const parse = vi.spyOn(JSON, 'parse');
    const second = sessionAt(local(2024, 3, 20, 9));
    await saveSession(second);
    const parsedLists = parse.mock.calls.filter(([text]) => typeof text === 'string' && text.startsWith('[\n'));
    parse.mockRestore();
    expect(parsedLists).toEqual([]);
    expect(host.text(SESSIONS_PATH)).toBe(fileForm([first, second]));
  });

  test('a hand edit between two saves counts from the next save', async () => {
    const first = sessionAt(local(2024, 3, 19));
    await saveSession(first);
    const edited = { ...first, wordCount: 5 };
    host.setText(SESSIONS_PATH, fileForm([edited]));
    const second = sessionAt(local(2024, 3, 20, 9), 7);
    await saveSession(second);
    expect(storedList()).toEqual([edited, second]);
    expect(storedStats().totalWords).toBe(12);
  });

  test('a list in the file form, left by an earlier run, is added to as it is, not written whole again', async () => {
    const earlier = [15, 16, 18].map((d) => sessionAt(local(2024, 3, d)));
    host.setText(SESSIONS_PATH, fileForm(earlier));
    const stringify = vi.spyOn(JSON, 'stringify');
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    const wholeLists = stringify.mock.calls.filter(([value]) => Array.isArray(value) && value.length === earlier.length + 1);
    stringify.mockRestore();
    expect(wholeLists).toEqual([]);
    expect(host.text(SESSIONS_PATH)).toBe(fileForm([...earlier, record]));
  });

  const encoded = (text: string) => new TextEncoder().encode(text);
  const joined = (...parts: Uint8Array[]) => Uint8Array.from(parts.flatMap((part) => [...part]));
  test.each([
    ['compact', (list: unknown[]) => encoded(JSON.stringify(list))],
    ['ending in a line feed', (list: unknown[]) => encoded(`${fileForm(list)}\n`)],
    ['indented by four', (list: unknown[]) => encoded(JSON.stringify(list, null, 4))],
    ['behind a byte-order mark', (list: unknown[]) => joined(Uint8Array.of(0xef, 0xbb, 0xbf), encoded(fileForm(list)))],
  ])('a list %s is written anew in the file form', async (_name, bytesOf) => {
    const earlier = [sessionAt(local(2024, 3, 18)), sessionAt(local(2024, 3, 19))];
    host.files.set(SESSIONS_PATH, bytesOf(earlier));
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    expect([...host.files.get(SESSIONS_PATH)!]).toEqual([...encoded(fileForm([...earlier, record]))]);
  });

  test('a list with a damaged byte is written anew with the replacement character in its place', async () => {
    const earlier = { ...sessionAt(local(2024, 3, 18)), text: '<p>caf\u00e9</p>' };
    const bytes = encoded(fileForm([earlier]));
    const at = bytes.indexOf(0xc3);
    // The three bytes of a four-byte sequence without its last: one replacement character, the same length.
    const damaged = joined(bytes.subarray(0, at), Uint8Array.of(0xf0, 0x9f, 0x98), bytes.subarray(at + 2));
    host.files.set(SESSIONS_PATH, damaged);
    const record = sessionAt(local(2024, 3, 20, 9));
    await saveSession(record);
    expect([...host.files.get(SESSIONS_PATH)!]).toEqual([...encoded(fileForm([{ ...earlier, text: '<p>caf\uFFFD</p>' }, record]))]);
  });

  test('the summary gets the list and totals the save wrote', async () => {
    const record = sessionAt(local(2024, 3, 20, 9), 33);
    await saveSession(record);
    expect(lastSavedHistory()).toEqual({ list: [record], stats: storedStats() });
  });
});
