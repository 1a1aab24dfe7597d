import { beforeEach, describe, expect, test, vi } from 'vitest';
import { FakeHost } from '../tests/fakeHost';
import { readJson, toFileForm, writeJson } from './jsonStore';

const SETTINGS = 'quillstreak/settings.json';
let host: FakeHost;

beforeEach(() => {
  host = new FakeHost().install();
});

const bytes = (...values: number[]) => new Uint8Array(values);
const utf8 = (text: string) => new TextEncoder().encode(text);
const concat = (...parts: Uint8Array[]) => Uint8Array.from(parts.flatMap((p) => [...p]));

describe('readJson', () => {
  test.each([
    { name: 'a valid file, copy not consulted', file: utf8('{"a":1}'), copy: '{"a":2}', expected: { a: 1 } },
    { name: 'the text "null" in the file, copy not consulted', file: utf8('null'), copy: '{"a":2}', expected: null },
    { name: 'an array in the file', file: utf8('[1,2]'), copy: undefined, expected: [1, 2] },
    { name: 'invalid file JSON with a copy', file: utf8('{"a":'), copy: '{"a":2}', expected: { a: 2 } },
    { name: 'invalid file JSON without a copy', file: utf8('{"a":'), copy: undefined, expected: null },
    { name: 'an empty copy behind a missing file', file: undefined, copy: '', expected: null },
    { name: 'a missing file with a copy', file: undefined, copy: '[true]', expected: [true] },
    { name: 'a leading byte-order mark', file: concat(bytes(0xef, 0xbb, 0xbf), utf8('{"a":1}')), copy: undefined, expected: { a: 1 } },
    { name: 'malformed bytes inside a string', file: concat(utf8('"a'), bytes(0xff, 0xc3), utf8('b"')), copy: undefined, expected: 'a\uFFFD\uFFFDb' },
  ])('$name', async ({ file, copy, expected }) => {
    if (file) host.files.set(SETTINGS, file);
    if (copy !== undefined) localStorage.setItem(SETTINGS, copy);
    await expect(readJson(SETTINGS)).resolves.toEqual(expected);
  });

  test('reads the file below the application-data folder', async () => {
    host.setText(SETTINGS, '1');
    await readJson(SETTINGS);
    expect(host.calls).toEqual([{ command: 'plugin:fs|read_text_file', args: { path: SETTINGS, options: { baseDir: 14 } }, options: undefined }]);
  });

  test('without a host it reads local storage only', async () => {
    host.uninstall();
    localStorage.setItem(SETTINGS, '{"theme":"dark"}');
    await expect(readJson(SETTINGS)).resolves.toEqual({ theme: 'dark' });
  });

  test('first start: no file and no copy resolves with null', async () => {
    await expect(readJson(SETTINGS)).resolves.toBeNull();
  });

  test('a copy written after the file\'s last good write is the newer one and wins', async () => {
    host.setText(SETTINGS, '{"theme":"dark"}');
    host.hook = (call) => { if (call.command === 'plugin:fs|write_text_file') throw 'No space left on device (os error 28)'; };
    await writeJson(SETTINGS, { theme: 'sepia' });
    host.hook = undefined;
    await expect(readJson(SETTINGS)).resolves.toEqual({ theme: 'sepia' });
    await writeJson(SETTINGS, { theme: 'forest' });
    await expect(readJson(SETTINGS)).resolves.toEqual({ theme: 'forest' });
  });

  test('rejects only when the copy itself is unusable', async () => {
    localStorage.setItem(SETTINGS, '{broken');
    await expect(readJson(SETTINGS)).rejects.toBeInstanceOf(SyntaxError);
  });
});

describe('writeJson', () => {
  test('inside the host it makes the folder, then writes the file form', async () => {
    await writeJson(SETTINGS, { a: 1 });
    expect(host.calls.map((c) => c.command)).toEqual(['plugin:fs|mkdir', 'plugin:fs|write_text_file']);
    expect(host.calls[0].args).toEqual({ path: 'quillstreak', options: { baseDir: 14, recursive: true } });
    expect(host.calls[1].options).toEqual({ headers: { path: 'quillstreak%2Fsettings.json', options: '{"baseDir":14}' } });
    expect([...host.files.get(SETTINGS)!]).toEqual([...utf8('{\n  "a": 1\n}')]);
    expect(localStorage.getItem(SETTINGS)).toBeNull();
  });

  test('the folder is asked for once; after a failed write it is asked for again', async () => {
    await writeJson(SETTINGS, { a: 1 });
    await writeJson('quillstreak/stats.json', { b: 2 });
    host.hook = (call) => { if (call.command === 'plugin:fs|write_text_file') throw 'Permission denied (os error 13)'; };
    await writeJson(SETTINGS, { a: 3 });
    host.hook = undefined;
    await writeJson(SETTINGS, { a: 4 });
    expect(host.calls.map((c) => c.command.replace('plugin:fs|', ''))).toEqual([
      'mkdir', 'write_text_file', 'write_text_file', 'write_text_file', 'mkdir', 'write_text_file',
    ]);
  });

  test('writes into one folder that start together share one folder request', async () => {
    await Promise.all([writeJson(SETTINGS, { a: 1 }), writeJson('quillstreak/stats.json', { b: 2 })]);
    expect(host.calls.map((c) => c.command.replace('plugin:fs|', ''))).toEqual(['mkdir', 'write_text_file', 'write_text_file']);
    expect(host.text('quillstreak/stats.json')).toBe('{\n  "b": 2\n}');
  });

  test('a path without "/" makes no folder request', async () => {
    await writeJson('top.json', [1]);
    expect(host.calls.map((c) => c.command)).toEqual(['plugin:fs|write_text_file']);
    expect(host.text('top.json')).toBe('[\n  1\n]');
  });

  test('a refused folder request does not stop the write', async () => {
    host.hook = (call) => { if (call.command === 'plugin:fs|mkdir') throw 'forbidden path: quillstreak'; };
    await writeJson(SETTINGS, { a: 1 });
    expect(host.text(SETTINGS)).toBe('{\n  "a": 1\n}');
    expect(localStorage.getItem(SETTINGS)).toBeNull();
  });

  test('a failed file write leaves the compact copy, which a later good write does not remove', async () => {
    host.hook = (call) => { if (call.command === 'plugin:fs|write_text_file') throw 'failed to open file'; };
    await writeJson(SETTINGS, { a: 1, b: [true, null] });
    expect(localStorage.getItem(SETTINGS)).toBe('{"a":1,"b":[true,null]}');

    host.hook = undefined;
    await writeJson(SETTINGS, { a: 2 });
    expect(host.text(SETTINGS)).toBe('{\n  "a": 2\n}');
    expect(localStorage.getItem(SETTINGS)).toBe('{"a":1,"b":[true,null]}');
    await expect(readJson(SETTINGS)).resolves.toEqual({ a: 2 });
  });

  test('writes of one path never overlap; one that was replaced before it started shares the newer outcome', async () => {
    let release = () => {};
    const gate = new Promise<void>((done) => { release = done; });
    const bodies: string[] = [];
    host.hook = (call) => {
      if (call.command !== 'plugin:fs|write_text_file') return undefined;
      bodies.push(new TextDecoder().decode(call.args as Uint8Array));
      return bodies.length === 1 ? gate.then(() => host.respond(call)) : undefined;
    };
    const outcomes = Promise.all([writeJson(SETTINGS, 1), writeJson(SETTINGS, 2), writeJson(SETTINGS, 3)]);
    await new Promise((done) => setTimeout(done, 0));
    expect(bodies).toEqual(['1']);
    release();
    await expect(outcomes).resolves.toEqual(['file', 'file', 'file']);
    expect(bodies).toEqual(['1', '3']);
    expect(host.text(SETTINGS)).toBe('3');
  });

  test('in a plain browser it stores the one-line form under the path', async () => {
    host.uninstall();
    await writeJson(SETTINGS, { a: 1, nested: { b: 'x' } });
    expect(localStorage.getItem(SETTINGS)).toBe('{"a":1,"nested":{"b":"x"}}');
    expect(localStorage.length).toBe(1);
  });

  test('rejects, with both errors, when the fallback fails too', async () => {
    host.uninstall();
    const full = new DOMException('quota exceeded', 'QuotaExceededError');
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw full; });
    await expect(writeJson(SETTINGS, { a: 1 })).rejects.toMatchObject({ name: 'NotStoredError', copyError: full });
    setItem.mockRestore();
  });
});

describe('toFileForm', () => {
  test.each([
    { value: { a: 1 }, text: '{\n  "a": 1\n}' },
    { value: { list: [], map: {} }, text: '{\n  "list": [],\n  "map": {}\n}' },
    { value: { z: 1, a: { b: [1, 'x'] } }, text: '{\n  "z": 1,\n  "a": {\n    "b": [\n      1,\n      "x"\n    ]\n  }\n}' },
    { value: null, text: 'null' },
    { value: 'lone \uD800', text: '"lone \\ud800"' },
  ])('$text', ({ value, text }) => {
    expect(toFileForm(value)).toBe(text);
  });
});
