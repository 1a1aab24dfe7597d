import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, test, vi } from 'vitest';
import { loadFileService } from '../storage/services';
import { FakeHost, type InvokeCall } from '../tests/fakeHost';
import { writeAutosave } from '../storage/autosaveFile';
import { AUTOSAVE_INTERVAL_MS, useAutoSave, type AutoSaveOptions } from './useAutoSave';

const FILE = 'quillstreak/autosave_2024-03-05_k3x9q.txt';
const EMPTY_DOC = '<p></p>';
let host: FakeHost;
let writes: Array<{ at: number; text: string }>;

const decode = (call: InvokeCall) => new TextDecoder().decode(call.args as Uint8Array);
const isWrite = (call: InvokeCall) => call.command === 'plugin:fs|write_text_file';

beforeAll(async () => { await loadFileService(); });
beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(0);
  host = new FakeHost().install();
  writes = [];
  host.hook = (call) => { if (isWrite(call)) writes.push({ at: Date.now(), text: decode(call) }); return undefined; };
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const flush = () => act(async () => { await vi.advanceTimersByTimeAsync(0); });
const advance = (ms: number) => act(async () => { await vi.advanceTimersByTimeAsync(ms); });

function mount(content: { current: string }, options: Partial<AutoSaveOptions> = {}) {
  const props: AutoSaveOptions = { getContent: () => content.current, enabled: true, sessionId: '2024-03-05_k3x9q', ...options };
  return renderHook((p: AutoSaveOptions) => useAutoSave(p), { initialProps: props });
}

test('the period is ten seconds', () => {
  expect(AUTOSAVE_INTERVAL_MS).toBe(10_000);
});

test('disabled: nothing is written, not even at stop', async () => {
  const hook = mount({ current: '<p>typed</p>' }, { enabled: false });
  await advance(30_000);
  hook.unmount();
  await flush();
  expect(host.calls).toEqual([]);
});

test('25 seconds of typing: writes at 10 s, at 20 s and at stop, with the newest content each time', async () => {
  const content = { current: EMPTY_DOC };
  const hook = mount(content);
  for (let second = 1; second <= 25; second++) {
    content.current = `<p>${'word '.repeat(second).trim()}</p>`;
    await advance(1000);
  }
  hook.unmount();
  await flush();
  expect(writes.map((w) => w.at)).toEqual([10_000, 20_000, 25_000]);
  expect(writes.map((w) => w.text)).toEqual([
    `<p>${'word '.repeat(10).trim()}</p>`, `<p>${'word '.repeat(20).trim()}</p>`, `<p>${'word '.repeat(25).trim()}</p>`,
  ]);
  expect(host.text(FILE)).toBe(writes[2].text);
  // The folder is asked for before every write.
  const commands = host.calls.map((c) => c.command);
  expect(commands.slice(0, 2)).toEqual(['plugin:fs|mkdir', 'plugin:fs|write_text_file']);
});

describe('an untouched editor', () => {
  test('is written once, at the first tick, and not again at stop', async () => {
    const hook = mount({ current: EMPTY_DOC });
    await advance(45_000);
    hook.unmount();
    await flush();
    expect(writes).toEqual([{ at: 10_000, text: EMPTY_DOC }]);
  });

  test('in a session ended within ten seconds is written once, at stop', async () => {
    const hook = mount({ current: EMPTY_DOC });
    await advance(4000);
    hook.unmount();
    await flush();
    expect(writes).toEqual([{ at: 4000, text: EMPTY_DOC }]);
  });
});

test('no editor any more at stop: the copy is not blanked', async () => {
  const content = { current: '<p>kept</p>' };
  const hook = mount(content);
  await advance(10_000);
  content.current = '';
  hook.unmount();
  await flush();
  expect(host.text(FILE)).toBe('<p>kept</p>');
});

test('a failed write is warned about and not repeated until the content changes', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
  const content = { current: '<p>one</p>' };
  host.hook = (call) => {
    if (!isWrite(call)) return undefined;
    writes.push({ at: Date.now(), text: decode(call) });
    return Promise.reject('disk full');
  };
  mount(content);
  await advance(30_000);
  expect(writes).toHaveLength(1);
  expect(warn).toHaveBeenCalledWith('[useAutoSave] write failed:', 'disk full');
  content.current = '<p>one two</p>';
  await advance(10_000);
  expect(writes.map((w) => w.text)).toEqual(['<p>one</p>', '<p>one two</p>']);
});

test('a missing folder is created before the write', async () => {
  mount({ current: '<p>x</p>' });
  await advance(10_000);
  expect(host.folders.has('quillstreak')).toBe(true);
  expect(host.text(FILE)).toBe('<p>x</p>');
});

test('a new content source is used without restarting the timer; a new session id restarts it', async () => {
  const hook = mount({ current: '<p>a</p>' });
  await advance(6000);
  hook.rerender({ getContent: () => '<p>b</p>', enabled: true, sessionId: '2024-03-05_k3x9q' });
  await advance(4000);
  expect(writes).toEqual([{ at: 10_000, text: '<p>b</p>' }]);
  hook.rerender({ getContent: () => '<p>c</p>', enabled: true, sessionId: 'next' });
  await flush();
  // The old session's last step goes to the old file; the new timer starts from now.
  expect(host.text(FILE)).toBe('<p>c</p>');
  await advance(10_000);
  expect(host.text('quillstreak/autosave_next.txt')).toBeUndefined();
});

test('writes of one file never overtake each other, and the newest content ends up in the file', async () => {
  let release = () => {};
  const gate = new Promise<void>((done) => { release = done; });
  let first = true;
  host.hook = (call) => {
    if (!isWrite(call)) return undefined;
    writes.push({ at: Date.now(), text: decode(call) });
    if (!first) return undefined;
    first = false;
    return gate.then(() => { host.setText(FILE, decode(call)); return null; });
  };
  const done = [writeAutosave(FILE, 'old'), writeAutosave(FILE, 'middle'), writeAutosave(FILE, 'newest')];
  await flush();
  expect(writes.map((w) => w.text)).toEqual(['old']);
  release();
  await Promise.all(done);
  expect(writes.map((w) => w.text)).toEqual(['old', 'newest']);
  expect(host.text(FILE)).toBe('newest');
});

describe('when the window is about to close', () => {
  function closeWindow(): Promise<unknown> {
    const waits: Promise<unknown>[] = [];
    window.dispatchEvent(new CustomEvent('quillstreak:closing', { detail: { waitUntil: (p: Promise<unknown>) => { waits.push(p); } } }));
    return Promise.allSettled(waits);
  }

  test('the step runs once more with the content of that moment, its write is waited for, and the session goes on', async () => {
    const content = { current: '<p>one</p>' };
    mount(content);
    await advance(10_000);
    content.current = '<p>one two</p>';
    let answer = () => {};
    host.hook = (call) => {
      if (!isWrite(call)) return undefined;
      writes.push({ at: Date.now(), text: decode(call) });
      return new Promise((resolve) => { answer = () => resolve(host.respond(call)); });
    };
    let closed = false;
    const closing = closeWindow().then(() => { closed = true; });
    await flush();
    expect(writes.map((w) => w.text)).toEqual(['<p>one</p>', '<p>one two</p>']);
    expect(closed).toBe(false);
    answer();
    await act(async () => { await closing; });
    expect(host.text(FILE)).toBe('<p>one two</p>');

    // Nothing was stopped: the next change is written at the next tick.
    host.hook = undefined;
    content.current = '<p>one two three</p>';
    await advance(10_000);
    expect(host.text(FILE)).toBe('<p>one two three</p>');
  });

  test.each([
    ['unchanged content is not written again', { enabled: true }, '<p>same</p>', 1],
    ['with autosave off nothing is written', { enabled: false }, '<p>same</p>', 0],
  ])('%s', async (_name, options, text, count) => {
    mount({ current: text }, options);
    await advance(10_000);
    await act(async () => { await closeWindow(); });
    expect(writes).toHaveLength(count);
  });

  test('after the writing screen has closed, closing the window writes nothing for it', async () => {
    const content = { current: '<p>gone</p>' };
    const hook = mount(content);
    hook.unmount();
    await flush();
    content.current = '<p>changed after</p>';
    await act(async () => { await closeWindow(); });
    expect(writes.map((w) => w.text)).toEqual(['<p>gone</p>']);
  });
});
