import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeHost, type InvokeCall } from '../tests/fakeHost';
import { DEFAULT_CONFIG } from '../session/config';

const PATH = 'quillstreak/settings.json';
const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

let host: FakeHost;

/** A fresh page: new store (with its persistence listener), new writer, nothing loaded yet. */
async function startPage() {
  // The page before it is gone: its retries and its closing listener with it.
  (await import('../storage/retry')).forgetRetries();
  (await import('../storage/closing')).forgetClosing();
  vi.resetModules();
  const { useAppStore } = await import('./store');
  const { loadSettings } = await import('./settings');
  return { store: useAppStore, loadSettings };
}

/** A fresh page whose stored settings have been read (there were none). */
async function loadedPage() {
  const page = await startPage();
  await page.loadSettings();
  return page;
}

const writes = () => host.calls.filter((c) => c.command === 'plugin:fs|write_text_file');
const stored = () => JSON.parse(host.text(PATH)!) as Record<string, unknown>;
const TWELVE = Object.keys(DEFAULT_CONFIG).filter((k) => k !== 'sessionTitle');

beforeEach(() => {
  host = new FakeHost().install();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('loading at start', () => {
  test('with no settings file the defaults stay and nothing is written', async () => {
    const { store, loadSettings } = await startPage();
    await loadSettings();
    await flush();
    expect(store.getState().config).toEqual(DEFAULT_CONFIG);
    expect(writes()).toEqual([]);
  });

  test('a file with only the theme is merged and rewritten in full, in the standard order', async () => {
    host.setText(PATH, '{"theme":"dark"}');
    const { store, loadSettings } = await startPage();
    await loadSettings();
    expect(store.getState().config).toEqual({ ...DEFAULT_CONFIG, theme: 'dark' });
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(host.text(PATH)).toBe([
      '{',
      '  "wordGoal": 500,',
      '  "timeLimit": 25,',
      '  "mode": "pressure",',
      '  "gracePeriod": 10,',
      '  "penaltyStyle": "red",',
      '  "soundStyle": "none",',
      '  "theme": "dark",',
      '  "fontFamily": "sans",',
      '  "fontSize": 18,',
      '  "allowPause": true,',
      '  "blockInternet": false,',
      '  "autoSave": true',
      '}',
    ].join('\n'));
  });

  test.each([
    { name: 'an extra member stays after the twelve', file: '{"extra":{"x":1},"wordGoal":333}', config: { wordGoal: 333, extra: { x: 1 } }, keys: [...TWELVE, 'extra'] },
    { name: 'a stored title is ignored and dropped', file: '{"sessionTitle":"Old","mode":"zen"}', config: { mode: 'zen' }, keys: TWELVE },
    { name: 'unknown values load unchanged', file: '{"theme":"blue","allowPause":"yes"}', config: { theme: 'blue', allowPause: 'yes' }, keys: TWELVE },
    { name: 'a number contributes nothing but is rewritten', file: '5', config: {}, keys: TWELVE },
    { name: 'true contributes nothing but is rewritten', file: 'true', config: {}, keys: TWELVE },
    { name: 'a string contributes nothing but is rewritten', file: '"abc"', config: {}, keys: TWELVE },
    { name: 'an array contributes nothing but is rewritten', file: '[1,2]', config: {}, keys: TWELVE },
  ])('$name', async ({ file, config, keys }) => {
    host.setText(PATH, file);
    const { store, loadSettings } = await startPage();
    await loadSettings();
    expect(store.getState().config).toEqual({ ...DEFAULT_CONFIG, ...config });
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(Object.keys(stored())).toEqual(keys);
    expect(stored()).not.toHaveProperty('sessionTitle');
  });

  test.each(['false', '0', 'null', '""'])('a file holding %s counts as no settings and is left alone', async (file) => {
    host.setText(PATH, file);
    const { store, loadSettings } = await startPage();
    await loadSettings();
    await flush();
    expect(store.getState().config).toEqual(DEFAULT_CONFIG);
    expect(writes()).toEqual([]);
    expect(host.text(PATH)).toBe(file);
  });

  test('a change made before the settings arrive gives way to the stored value', async () => {
    host.setText(PATH, '{"wordGoal":1500}');
    const { store, loadSettings } = await startPage();
    const loading = loadSettings();
    store.getState().setConfig({ wordGoal: 250, timeLimit: 60 });
    await loading;
    expect(store.getState().config).toMatchObject({ wordGoal: 1500, timeLimit: 60 });
    await vi.waitFor(() => expect(stored()).toMatchObject({ wordGoal: 1500, timeLimit: 60 }));
  });
});

describe('writing on change', () => {
  test('only configuration changes write, and the title never reaches the file', async () => {
    const { store } = await loadedPage();
    store.getState().setCompletedSession({ id: 'x' } as never);
    store.getState().clearCompletedSession();
    await flush();
    expect(writes()).toEqual([]);

    for (const title of ['M', 'My', 'My ', 'My d']) {
      store.getState().setConfig({ sessionTitle: title });
      await vi.waitFor(() => expect(writes()).toHaveLength(title.length));
    }
    expect(Object.keys(stored())).toEqual(TWELVE);
    expect(store.getState().config.sessionTitle).toBe('My d');
  });

  test('a burst of 50 changes never overlaps writes and lands the last one', async () => {
    const { store } = await loadedPage();
    // The wrapper chunk is imported on first use; have it in place so the burst is about writes.
    await (await import('../storage/services')).loadFileService();
    const landed: number[] = [];
    const held: (() => void)[] = [];
    let inFlight = 0;
    let maxInFlight = 0;
    host.hook = (call: InvokeCall) => {
      if (call.command !== 'plugin:fs|write_text_file') return undefined;
      inFlight += 1;
      maxInFlight = Math.max(maxInFlight, inFlight);
      return new Promise((resolve) => held.push(() => {
        inFlight -= 1;
        landed.push(JSON.parse(new TextDecoder().decode(call.args as Uint8Array)).wordGoal);
        resolve(null);
      }));
    };
    const errors = vi.spyOn(console, 'error');

    for (let i = 0; i < 50; i += 1) {
      store.getState().setConfig({ wordGoal: 100 + 50 * i });
      if (i % 7 === 3) {
        held.splice(0).forEach((release) => release());
        await flush();
      }
    }
    // Let the queue drain: each release lets the newest waiting value start.
    const last = 100 + 50 * 49;
    for (let spins = 0; spins < 500 && (held.length > 0 || inFlight > 0 || landed.at(-1) !== last); spins += 1) {
      held.splice(0).forEach((release) => release());
      await flush();
    }

    expect(maxInFlight).toBe(1);
    expect(landed.at(-1)).toBe(100 + 50 * 49);
    expect(landed).toEqual([...landed].sort((a, b) => a - b));
    expect(landed.length).toBeLessThan(50);
    expect(errors).not.toHaveBeenCalled();
  });

  test('a write whose fallback fails too is reported once on the console', async () => {
    host.uninstall();
    const { store } = await loadedPage();
    const full = new DOMException('quota exceeded', 'QuotaExceededError');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw full; });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);

    store.getState().setConfig({ wordGoal: 750 });
    store.getState().setConfig({ wordGoal: 1000 });
    store.getState().setConfig({ wordGoal: 1500 });
    await vi.waitFor(() => expect(errors).toHaveBeenCalledTimes(2));
    await flush();
    // One report for the first write and one for the write that carried the two later changes.
    expect(errors).toHaveBeenCalledTimes(2);
    expect(errors).toHaveBeenCalledWith('[settings] write failed:', expect.objectContaining({ copyError: full }));
  });

  test('in a plain browser the settings are one compact item without the title', async () => {
    host.uninstall();
    const { store } = await loadedPage();
    store.getState().setConfig({ sessionTitle: 'Draft', mode: 'kamikaze' });
    await vi.waitFor(() => expect(localStorage.getItem(PATH)).not.toBeNull());
    const item = localStorage.getItem(PATH)!;
    expect(item).not.toContain('\n');
    expect(item).not.toContain('sessionTitle');
    expect(JSON.parse(item)).toMatchObject({ mode: 'kamikaze' });
    expect(localStorage.length).toBe(1);
  });
});

describe('nothing stored is written over', () => {
  const stored12 = (overrides: Record<string, unknown>) =>
    JSON.stringify({ ...Object.fromEntries(TWELVE.map((k) => [k, DEFAULT_CONFIG[k]])), ...overrides }, null, 2);

  test('changes made while the file is being read are written only with the stored values merged', async () => {
    host.setText(PATH, '{"theme": "sepia", "wordGoal": 1500, "fontSize": 20}');
    let answer = () => {};
    const answered = new Promise<void>((done) => { answer = done; });
    host.hook = (call) => (call.command === 'plugin:fs|read_text_file' ? answered.then(() => host.respond(call)) : undefined);
    const { store, loadSettings } = await startPage();
    const loading = loadSettings();
    store.getState().setConfig({ wordGoal: 250 });
    store.getState().setConfig({ timeLimit: 60 });
    await flush();
    expect(writes()).toEqual([]);
    host.hook = undefined;
    answer();
    await loading;
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(stored()).toMatchObject({ theme: 'sepia', wordGoal: 1500, fontSize: 20, timeLimit: 60 });
  });

  test('an unreadable file: changes show at once, nothing is written, and once it reads the writer\u2019s changes win', async () => {
    host.setText(PATH, stored12({ theme: 'forest', fontFamily: 'mono', wordGoal: 1000 }));
    host.unreadable.add(PATH);
    const { store, loadSettings } = await startPage();
    await loadSettings();
    store.getState().setConfig({ wordGoal: 750 });
    await flush();
    expect(store.getState().config.wordGoal).toBe(750);
    expect(writes()).toEqual([]);

    host.unreadable.delete(PATH);
    store.getState().setConfig({ timeLimit: 45 });
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(stored()).toMatchObject({ theme: 'forest', fontFamily: 'mono', wordGoal: 750, timeLimit: 45 });
    expect(store.getState().config).toMatchObject({ theme: 'forest', fontFamily: 'mono', wordGoal: 750, timeLimit: 45 });
  });

  test('the latest value wins across the fallback: a copy newer than the file loads and is written back', async () => {
    const first = await loadedPage();
    first.store.getState().setConfig({ theme: 'dark' });
    await vi.waitFor(() => expect(stored().theme).toBe('dark'));
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file' ? Promise.reject('No space left on device (os error 28)') : undefined);
    first.store.getState().setConfig({ theme: 'sepia' });
    await vi.waitFor(() => expect(localStorage.getItem(PATH)).toContain('sepia'));
    host.hook = undefined;

    const second = await startPage();
    await second.loadSettings();
    expect(second.store.getState().config.theme).toBe('sepia');
    await vi.waitFor(() => expect(stored().theme).toBe('sepia'));
  });

  test('an extra member with an integer-like name is written after the twelve, in the order loaded', async () => {
    host.setText(PATH, '{"b": 1, "7": "seven", "wordGoal": 300}');
    const { loadSettings } = await startPage();
    await loadSettings();
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    const names = [...host.text(PATH)!.matchAll(/^ {2}"([^"]+)":/gm)].map(([, name]) => name);
    expect(names).toEqual([...TWELVE, 'b', '7']);
    expect(host.text(PATH)).toMatch(/"autoSave": true,\n {2}"b": 1,\n {2}"7": "seven"\n\}$/);
  });

  test('a member nested 100,000 deep is left out with a warning; the rest loads and is written', async () => {
    const deep = '['.repeat(100_000) + ']'.repeat(100_000);
    host.setText(PATH, `{"theme": "dark", "junk": ${deep}, "fontSize": 21}`);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store, loadSettings } = await startPage();
    await loadSettings();
    expect(store.getState().config).toMatchObject({ theme: 'dark', fontSize: 21 });
    expect(store.getState().config).not.toHaveProperty('junk');
    expect(warn).toHaveBeenCalledWith(expect.stringContaining('"junk"'));
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(Object.keys(stored())).toEqual(TWELVE);
    expect(() => JSON.stringify({ config: store.getState().config })).not.toThrow();
  });

  test.each([
    ['a whole file nested 100,000 deep', () => '['.repeat(100_000) + ']'.repeat(100_000)],
    ['a known member nested deep', () => `{"theme": ${'['.repeat(5_000)}${']'.repeat(5_000)}}`],
  ])('%s: the defaults stay and the file is rewritten', async (_name, make) => {
    host.setText(PATH, make());
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store, loadSettings } = await startPage();
    await loadSettings();
    expect(store.getState().config).toEqual(DEFAULT_CONFIG);
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(Object.keys(stored())).toEqual(TWELVE);
  });
});

describe('a choice the file cannot take now is kept until it can', () => {
  const HAND_EDITED = JSON.stringify({ wordGoal: 1000, fontFamily: 'mono', theme: 'forest' }, null, 2);
  const diskFull = () => {
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file' ? Promise.reject('No space left on device (os error 28)') : undefined);
    // The web view drops local-storage writes on a full disk without a word.
    return vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => undefined);
  };
  const retryBy = {
    timer: () => vi.advanceTimersByTimeAsync(5_000),
    focus: async () => { window.dispatchEvent(new Event('focus')); await vi.advanceTimersByTimeAsync(0); },
    visibility: async () => { document.dispatchEvent(new Event('visibilitychange')); await vi.advanceTimersByTimeAsync(0); },
  };
  const writerChoice = { wordGoal: 1000, fontFamily: 'mono', theme: 'dark' };

  test.each([
    { fault: 'unreadable', mend: 'timer' },
    { fault: 'unreadable', mend: 'focus' },
    { fault: 'unreadable', mend: 'visibility' },
    { fault: 'full disk', mend: 'timer' },
    { fault: 'full disk', mend: 'focus' },
  ] as const)('$fault, mended while the page runs: the $mend retry writes it, and a restart shows it', async ({ fault, mend }) => {
    vi.useFakeTimers();
    host.setText(PATH, HAND_EDITED);
    if (fault === 'unreadable') host.unreadable.add(PATH);
    const page = await startPage();
    await page.loadSettings();
    const dropped = fault === 'full disk' ? diskFull() : undefined;
    page.store.getState().setConfig({ theme: 'dark' });
    await vi.advanceTimersByTimeAsync(0);
    expect(page.store.getState().config.theme).toBe('dark');
    if (fault === 'unreadable') expect(host.text(PATH)).toBe(HAND_EDITED);

    host.unreadable.delete(PATH);
    host.hook = undefined;
    dropped?.mockRestore();
    await retryBy[mend]();
    await vi.waitFor(() => expect(stored()).toMatchObject(writerChoice));
    expect(Object.keys(stored())).toEqual(TWELVE);

    const next = await startPage();
    await next.loadSettings();
    expect(next.store.getState().config).toMatchObject(writerChoice);
  });

  test.each([
    { name: 'readable again', readable: true },
    { name: 'still unreadable', readable: false },
  ])('unreadable, then restarted with the file $name: the last choice shows over what the file holds', async ({ readable }) => {
    host.setText(PATH, HAND_EDITED);
    host.unreadable.add(PATH);
    const first = await startPage();
    await first.loadSettings();
    first.store.getState().setConfig({ theme: 'dark' });
    await vi.waitFor(() => expect(localStorage.getItem(PATH)).toContain('"theme":"dark"'));
    expect(writes()).toEqual([]);

    if (readable) host.unreadable.delete(PATH);
    const second = await startPage();
    await second.loadSettings();
    expect(second.store.getState().config.theme).toBe('dark');
    if (!readable) {
      expect(host.text(PATH)).toBe(HAND_EDITED);
      host.unreadable.delete(PATH);
      window.dispatchEvent(new Event('focus'));
    }
    // Merged with the file, not put over it: the hand-edited members stay.
    await vi.waitFor(() => expect(stored()).toMatchObject(writerChoice));
    expect(localStorage.getItem('quillstreak/unsaved-settings.json')).toBeNull();
  });

  test('a retry that finds the file still unreadable tries again later', async () => {
    vi.useFakeTimers();
    host.setText(PATH, HAND_EDITED);
    host.unreadable.add(PATH);
    const page = await startPage();
    await page.loadSettings();
    page.store.getState().setConfig({ theme: 'dark' });
    await vi.advanceTimersByTimeAsync(5_000);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(host.text(PATH)).toBe(HAND_EDITED);
    host.unreadable.delete(PATH);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(stored()).toMatchObject(writerChoice);
  });
});

describe('a settings file that holds no settings is set aside before it is written over', () => {
  const asideFiles = () => [...host.files.keys()].filter((key) => /^quillstreak\/settings\.corrupt-.+\.json$/.test(key));
  const bytes = (...parts: (string | number[])[]) =>
    Uint8Array.from(parts.flatMap((part) => (typeof part === 'string' ? [...new TextEncoder().encode(part)] : part)));
  const utf16 = (text: string) => [0xff, 0xfe, ...[...text].flatMap((c) => [c.charCodeAt(0), 0])];

  test.each([
    { kind: 'truncated', file: bytes('{\n  "wordGoal": 1000,\n  "theme": "da') },
    { kind: 'UTF-16 with a byte-order mark', file: bytes(utf16('{"theme": "dark"}')) },
    { kind: 'NUL bytes', file: bytes([0, 0, 0, 0, 0, 0, 0, 0]) },
    { kind: 'empty', file: bytes('') },
    { kind: 'over the host\u2019s read limit', file: bytes('{"theme": "dark"}'), tooLarge: true },
    { kind: 'an array at the top', file: bytes('["dark"]') },
    { kind: 'a number at the top', file: bytes('42') },
    { kind: 'false at the top', file: bytes('false') },
  ])('$kind: defaults shown, kept byte for byte under its own name, then the change stored', async ({ file, tooLarge }) => {
    host.files.set(PATH, file);
    if (tooLarge) {
      host.hook = (call) => (call.command === 'plugin:fs|read_text_file' ? Promise.reject('failed to read file at path: quillstreak/settings.json with error: the file is larger than 268435456 bytes') : undefined);
    }
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store, loadSettings } = await startPage();
    await loadSettings();
    expect(store.getState().config).toEqual(DEFAULT_CONFIG);

    store.getState().setConfig({ theme: 'sepia' });
    await vi.waitFor(() => expect(stored().theme).toBe('sepia'));
    expect(asideFiles()).toHaveLength(1);
    expect([...host.files.get(asideFiles()[0])!]).toEqual([...file]);
    expect(stored()).toEqual({ ...Object.fromEntries(TWELVE.map((k) => [k, DEFAULT_CONFIG[k]])), theme: 'sepia' });
    // Moved before any write reached the file.
    const firstWrite = host.calls.findIndex((c) => c.command === 'plugin:fs|write_text_file');
    expect(host.calls.findIndex((c) => c.command === 'plugin:fs|rename')).toBeLessThan(firstWrite);
    expect(warn).toHaveBeenCalledWith(expect.stringMatching(/^\[settings\] settings\.json .*settings\.corrupt-/));
  });

  test('UTF-8 with a byte-order mark reads as UTF-8 and is not set aside', async () => {
    host.files.set(PATH, Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('{"theme": "dark", "fontSize": 21}')]));
    const { store, loadSettings } = await startPage();
    await loadSettings();
    expect(store.getState().config).toMatchObject({ theme: 'dark', fontSize: 21 });
    await vi.waitFor(() => expect(writes()).toHaveLength(1));
    expect(asideFiles()).toEqual([]);
    expect(host.files.get(PATH)![0]).toBe('{'.charCodeAt(0));
  });

  test('when the host cannot set it aside, it is not written over and the change waits in the copy', async () => {
    host.setText(PATH, '{"theme": "da');
    host.hook = (call) => (call.command === 'plugin:fs|rename' ? Promise.reject('Permission denied (os error 13)') : undefined);
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const { store, loadSettings } = await startPage();
    await loadSettings();
    store.getState().setConfig({ theme: 'sepia' });
    await vi.waitFor(() => expect(localStorage.getItem(PATH)).toContain('sepia'));
    expect(host.text(PATH)).toBe('{"theme": "da');
    expect(writes()).toEqual([]);
  });
});

describe('when the window is about to close', () => {
  function closeWindow(): Promise<unknown> {
    const waits: Promise<unknown>[] = [];
    window.dispatchEvent(new CustomEvent('quillstreak:closing', { detail: { waitUntil: (p: Promise<unknown>) => { waits.push(Promise.resolve(p)); } } }));
    expect(waits.length).toBeGreaterThan(0);
    return Promise.allSettled(waits);
  }

  test('a settings write still on its way is waited for', async () => {
    const { store } = await loadedPage();
    let answer = () => {};
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file'
      ? new Promise((resolve) => { answer = () => resolve(host.respond(call)); })
      : undefined);
    store.getState().setConfig({ theme: 'dark' });
    await flush();
    let closed = false;
    const closing = closeWindow().then(() => { closed = true; });
    await flush();
    expect(closed).toBe(false);
    answer();
    await closing;
    expect(stored().theme).toBe('dark');
  });

  test('a choice held back by a full disk is tried once more, and that write is waited for', async () => {
    const { store } = await loadedPage();
    host.hook = (call) => (call.command === 'plugin:fs|write_text_file' ? Promise.reject('No space left on device (os error 28)') : undefined);
    store.getState().setConfig({ theme: 'forest' });
    await vi.waitFor(() => expect(localStorage.getItem('quillstreak/unsaved-settings.json')).toContain('forest'));
    host.hook = undefined;
    await closeWindow();
    expect(stored().theme).toBe('forest');
  });
});
