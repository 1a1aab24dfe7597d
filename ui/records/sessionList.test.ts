import { expect, test } from 'vitest';
import { appendToListBytes } from './sessionList';
import { local, sessionAt } from './testRecords';

const encode = (text: string) => new TextEncoder().encode(text);
const fileForm = (list: unknown[]) => JSON.stringify(list, null, 2);

// Lists of every shape a stored file can hold: empty, records, hand-edited entries of any kind.
function randomEntry(seed: number): unknown {
  const shapes: (() => unknown)[] = [
    () => sessionAt(local(2024, 1 + (seed % 12), 1 + (seed % 28)), seed * 7),
    () => ({ ...sessionAt(local(2024, 5, 5)), text: `<p>line\nwith "quotes", tabs\t and é ${seed}</p>`, paceSamples: [] }),
    () => null,
    () => seed,
    () => `text ${seed}`,
    () => [],
    () => ({}),
    () => [seed, { nested: [[], {}, null] }],
    () => ({ config: { extra: { deep: [1, [2, [3]]] } }, emoji: '\u{1F600}', lone: '\uD800' }),
  ];
  return shapes[seed % shapes.length]();
}

test('appending to the bytes of a list gives exactly the file form of the longer list', () => {
  for (let size = 0; size < 12; size++) {
    for (let added = 1; added <= 3; added++) {
      const list = Array.from({ length: size }, (_, i) => randomEntry(size * 31 + i));
      const records = Array.from({ length: added }, (_, i) => randomEntry(size * 17 + i + 5));
      const appended = new TextDecoder().decode(appendToListBytes(encode(fileForm(list)), records));
      expect(appended).toBe(fileForm([...list, ...records]));
    }
  }
});

test('nothing to add leaves the bytes as they are', () => {
  const bytes = encode(fileForm([1, 2]));
  expect(appendToListBytes(bytes, [])).toBe(bytes);
});
