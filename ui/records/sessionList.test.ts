import { expect, test } from 'vitest';
import { appendToListBytes, sameBytes } from './sessionList';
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

test.each([
  ['equal, length a multiple of four', [1, 2, 3, 4, 5, 6, 7, 8], [1, 2, 3, 4, 5, 6, 7, 8], true],
  ['equal, with a tail of three', [1, 2, 3, 4, 5, 6, 7], [1, 2, 3, 4, 5, 6, 7], true],
  ['empty', [], [], true],
  ['differing in the first four', [9, 2, 3, 4, 5], [1, 2, 3, 4, 5], false],
  ['differing in the tail only', [1, 2, 3, 4, 5, 6], [1, 2, 3, 4, 5, 7], false],
  ['of different lengths', [1, 2, 3, 4], [1, 2, 3, 4, 0], false],
])('bytes %s compare as %s, at any offset into their buffers', (_name, a, b, same) => {
  for (const offset of [0, 1, 4]) {
    const place = (bytes: number[]) => new Uint8Array([...Array(offset).fill(0), ...bytes]).subarray(offset);
    expect(sameBytes(place(a), place(b))).toBe(same);
    expect(sameBytes(place(a), Uint8Array.from(b))).toBe(same);
  }
});
