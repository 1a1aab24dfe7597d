import { expect, test } from 'vitest';
import { FakeHost } from '../tests/fakeHost';
import { writeAutosave } from './autosaveFile';
import { readFile } from './fileStore';
import { writeJson } from './jsonStore';
import { saveSettings } from './settingsFile';

const PATH = 'quillstreak/sessions.json';

test.each([
  ['no such file', 'failed to open file at path: /d/quillstreak/sessions.json with error: No such file or directory (os error 2)', 'missing', false],
  ['no permission', 'failed to open file at path: /d/quillstreak/sessions.json with error: Permission denied (os error 13)', 'failed', false],
  ['a folder by that name', 'failed to read file at path: /d/quillstreak/sessions.json with error: Is a directory (os error 21)', 'failed', false],
  ['refused by the rules', 'forbidden path: /d/quillstreak/sessions.json', 'failed', false],
  ['beyond the read limit', 'failed to read file at path: /d/quillstreak/sessions.json with error: the file is too large to read', 'failed', true],
])('a read refused with "%s" is %s', async (_name, refusal, kind, tooLarge) => {
  const host = new FakeHost().install();
  host.hook = () => Promise.reject(refusal);
  const read = await readFile(PATH);
  expect(read.kind).toBe(kind);
  if (read.kind === 'failed') expect(read.tooLarge).toBe(tooLarge);
});

test('a file that is there is read as its bytes; without a host every file is missing', async () => {
  const host = new FakeHost().install();
  host.setText(PATH, '[]');
  const read = await readFile(PATH);
  expect(read.kind === 'read' && [...read.bytes]).toEqual([0x5b, 0x5d]);
  host.uninstall();
  expect(await readFile(PATH)).toEqual({ kind: 'missing' });
});

test.each([
  ['the autosave', (path: string) => writeAutosave(path, '<p>at once</p>'), 'quillstreak/autosave_s1.txt', '<p>at once</p>'],
  ['a JSON document', (path: string) => writeJson(path, { a: 1 }), 'quillstreak/stats.json', '{\n  "a": 1\n}'],
  ['the settings', () => saveSettings([['theme', 'dark']]), 'quillstreak/settings.json', '{\n  "theme": "dark"\n}'],
])('%s, written into a folder removed while the page runs, makes it again and lands at once', async (_name, write, path, text) => {
  const host = new FakeHost().install();
  await writeJson('quillstreak/first.json', 1);
  host.removeFolder('quillstreak');
  await write(path);
  expect(host.text(path)).toBe(text);
  expect(localStorage.getItem(path)).toBeNull();
  const commands = host.calls.map((c) => c.command.replace('plugin:fs|', ''));
  expect(commands).toEqual(['mkdir', 'write_text_file', 'write_text_file', 'mkdir', 'write_text_file']);
});
