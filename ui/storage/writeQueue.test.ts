import { expect, test } from 'vitest';
import { latestWins } from './writeQueue';

/** A write function whose calls wait until the test settles them one by one. */
function heldWrites() {
  const calls: { value: string; settle: (error?: unknown) => void }[] = [];
  const write = (value: string) => new Promise<void>((resolve, reject) => {
    calls.push({ value, settle: (error) => (error === undefined ? resolve() : reject(error)) });
  });
  return { calls, write };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

test('while a write runs only the newest value waits, and it starts when the write ends', async () => {
  const { calls, write } = heldWrites();
  const submit = latestWins(write);
  const outcomes: string[] = [];
  ['a', 'b', 'c', 'd'].forEach((v) => submit(v).then(() => outcomes.push(v), () => outcomes.push(`${v} failed`)));

  expect(calls.map((c) => c.value)).toEqual(['a']);
  calls[0].settle();
  await flush();
  expect(calls.map((c) => c.value)).toEqual(['a', 'd']);
  expect(outcomes).toEqual(['a']);

  calls[1].settle('disk full');
  await flush();
  // b and c were never written: they share the outcome of the write that replaced them.
  expect(outcomes).toEqual(['a', 'b failed', 'c failed', 'd failed']);
});

test('a failed write does not hold up the next one', async () => {
  const { calls, write } = heldWrites();
  const submit = latestWins(write);
  const first = submit('a');
  calls[0].settle('refused');
  await expect(first).rejects.toBe('refused');
  const second = submit('b');
  expect(calls.map((c) => c.value)).toEqual(['a', 'b']);
  calls[1].settle();
  await expect(second).resolves.toBeUndefined();
});
