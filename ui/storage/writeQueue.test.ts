import { expect, test } from 'vitest';
import { writeLatest } from './writeQueue';

/** Writes that wait until the test settles them one by one. */
function heldWrites() {
  const calls: { path: string; value: string; settle: (error?: unknown) => void }[] = [];
  const writer = (path: string, value: string) => () => new Promise<string>((resolve, reject) => {
    calls.push({ path, value, settle: (error) => (error === undefined ? resolve(value) : reject(error)) });
  });
  return { calls, writer };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

test('while a write runs only the newest value waits, and it starts when the write ends', async () => {
  const { calls, writer } = heldWrites();
  const outcomes: string[] = [];
  for (const v of ['a', 'b', 'c', 'd']) {
    writeLatest('p', writer('p', v)).then((written) => outcomes.push(`${v}:${written}`), () => outcomes.push(`${v} failed`));
  }
  expect(calls.map((c) => c.value)).toEqual(['a']);
  calls[0].settle();
  await flush();
  expect(calls.map((c) => c.value)).toEqual(['a', 'd']);
  expect(outcomes).toEqual(['a:a']);

  calls[1].settle('disk full');
  await flush();
  // b and c were never written: they share the outcome of the write that replaced them.
  expect(outcomes).toEqual(['a:a', 'b failed', 'c failed', 'd failed']);
});

test('a failed write does not hold up the next one', async () => {
  const { calls, writer } = heldWrites();
  const first = writeLatest('p', writer('p', 'a'));
  calls[0].settle('refused');
  await expect(first).rejects.toBe('refused');
  const second = writeLatest('p', writer('p', 'b'));
  expect(calls.map((c) => c.value)).toEqual(['a', 'b']);
  calls[1].settle();
  await expect(second).resolves.toBe('b');
});

test('each path has a lane of its own', async () => {
  const { calls, writer } = heldWrites();
  const settings = writeLatest('settings', writer('settings', 's1'));
  const autosave = writeLatest('autosave', writer('autosave', 'a1'));
  writeLatest('settings', writer('settings', 's2'));
  expect(calls.map((c) => `${c.path}=${c.value}`)).toEqual(['settings=s1', 'autosave=a1']);
  calls[1].settle();
  await expect(autosave).resolves.toBe('a1');
  calls[0].settle();
  await expect(settings).resolves.toBe('s1');
  await flush();
  expect(calls.map((c) => `${c.path}=${c.value}`)).toEqual(['settings=s1', 'autosave=a1', 'settings=s2']);
});
