import { expect, test } from 'vitest';
import { appendToListBytes, MAX_ENTRY_DEPTH, readListText, sameBytes } from './sessionList';
import { local, sessionAt } from './testRecords';

const encode = (text: string) => new TextEncoder().encode(text);
const fileForm = (list: unknown[]) => JSON.stringify(list, null, 2);
const nested = (depth: number) => '['.repeat(depth) + ']'.repeat(depth);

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

test.each([
  ['compact', '[1,{"a":[2]}]', '[1,{"a":[2]}'],
  ['with space around its brackets', ' \r\n[ 1 , 2 ]\t\n', ' \r\n[ 1 , 2'],
  ['empty, with space inside', '[ \n ]', '['],
  ['behind a byte-order mark', '\uFEFF[true]', '\uFEFF[true'],
  ['nested 10,000 deep', nested(10_000), nested(10_000).slice(0, -1)],
])('a list %s keeps its bytes up to its last entry, and the records follow in the file form', (_name, stored, kept) => {
  const record = sessionAt(local(2024, 3, 20));
  const appended = new TextDecoder('utf-8', { ignoreBOM: true }).decode(appendToListBytes(encode(stored), [record]));
  const separator = kept.endsWith('[') ? '' : ',';
  expect(appended).toBe(`${kept}${separator}\n  ${fileForm([record]).slice(4, -2)}\n]`);
});

test.each([
  ['parsed whole when no entry is too deep', `[1, ${nested(MAX_ENTRY_DEPTH)}]`, '2 entries, whole'],
  ['parsed entry by entry, without the deep ones', `[1, ${nested(MAX_ENTRY_DEPTH + 1)}, "x"]`, '2 entries, some left out'],
  ['null', 'null', 'none'],
  ['no list', '{"a": 1}', 'other'],
  ['not JSON', '[1', 'invalid'],
])('a stored text %s', (_name, text, expected) => {
  const read = readListText(text);
  const found = read.kind === 'list' ? `${read.list.length} entries, ${read.whole ? 'whole' : 'some left out'}` : read.kind;
  expect(found).toBe(expected);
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
