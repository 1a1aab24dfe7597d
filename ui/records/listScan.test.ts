import { expect, test } from 'vitest';
import { scanList } from './listScan';

// A small fixed generator, so that a failure names a case that can be run again.
function generator(seed: number) {
  let state = seed >>> 0;
  const next = () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
  const pick = <T>(items: readonly T[]): T => items[Math.floor(next() * items.length)];
  return { next, pick };
}

const SPACE = [' ', '\n', '\t', '\r', '  ', ''];
const SCALARS = ['0', '-0', '1.5e-3', '12E+2', '-7', 'true', 'false', 'null', '""', '"a\\"b"', '"\\u00e9\\n"', '"\u00e9\uD83D\uDE00"', '"\uD800"'];

/** A JSON text with whitespace of every kind between its tokens. */
function randomJson(random: ReturnType<typeof generator>, depth: number): string {
  const gap = () => random.pick(SPACE);
  const roll = random.next();
  if (depth === 0 || roll < 0.35) return random.pick(SCALARS);
  const count = Math.floor(random.next() * 4);
  const items = Array.from({ length: count }, () => randomJson(random, depth - 1));
  if (roll < 0.7) return `[${gap()}${items.map((item) => `${item}${gap()}`).join(`,${gap()}`)}]`;
  return `{${gap()}${items.map((item, i) => `"k${i}"${gap()}:${gap()}${item}`).join(`${gap()},${gap()}`)}${gap()}}`;
}

const BREAKERS = ['[', ']', '{', '}', ',', ':', '"', '\\', '-', '.', 'e', '0', '1', 't', 'n', ' ', '\u0001', '\uFEFF', 'x', 'u'];

function mutated(random: ReturnType<typeof generator>, text: string): string {
  const at = Math.floor(random.next() * (text.length + 1));
  const roll = random.next();
  if (roll < 0.33) return text.slice(0, at) + random.pick(BREAKERS) + text.slice(at);
  if (roll < 0.66) return text.slice(0, at) + text.slice(at + 1);
  return text.slice(0, at) + random.pick(BREAKERS) + text.slice(at + 1);
}

function depthOf(value: unknown): number {
  if (value === null || typeof value !== 'object') return 0;
  return 1 + Math.max(0, ...Object.values(value).map(depthOf));
}

function parsed(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

test('accepts exactly what JSON.parse accepts, and finds every entry of a list where it stands', () => {
  let lists = 0;
  let invalid = 0;
  for (let seed = 1; seed <= 4000; seed++) {
    const random = generator(seed);
    let text = randomJson(random, 4);
    if (random.next() < 0.5) text = `[${random.pick(SPACE)}${text}${random.pick(SPACE)},${randomJson(random, 3)}]`;
    if (random.next() < 0.6) text = mutated(random, text);
    if (random.next() < 0.3) text = mutated(random, text);
    const scan = scanList(text);
    const oracle = parsed(text);
    if (!oracle.ok) {
      invalid += 1;
      expect(scan.kind, `seed ${seed}: ${JSON.stringify(text)}`).toBe('invalid');
      continue;
    }
    const value = oracle.value;
    const expected = Array.isArray(value) ? 'list' : value === null ? 'null' : 'other';
    expect(scan.kind, `seed ${seed}: ${JSON.stringify(text)}`).toBe(expected);
    if (scan.kind !== 'list') continue;
    lists += 1;
    const list = value as unknown[];
    expect(scan.entries.map(({ start, end }) => JSON.parse(text.slice(start, end))), `seed ${seed}`).toEqual(list);
    expect(scan.entries.map((entry) => entry.depth), `seed ${seed}`).toEqual(list.map(depthOf));
  }
  // The generator must reach both sides, or the comparison shows nothing.
  expect(lists).toBeGreaterThan(1000);
  expect(invalid).toBeGreaterThan(500);
});

test.each([
  ['empty text', '', 'invalid'],
  ['a byte-order mark before the list', '\uFEFF[]', 'invalid'],
  ['a trailing comma', '[1,]', 'invalid'],
  ['a leading zero', '[01]', 'invalid'],
  ['a raw line feed in a string', '["a\nb"]', 'invalid'],
  ['an unknown escape', '["\\x41"]', 'invalid'],
  ['a short unicode escape', '["\\u00e"]', 'invalid'],
  ['text after the list', '[] []', 'invalid'],
  ['a list never closed', '[[1]', 'invalid'],
  ['a container closed by the wrong bracket', '[{"a": 1]]', 'invalid'],
  ['null with space around it', ' \r\n null \t', 'null'],
  ['an object', '{"sessions": []}', 'other'],
  ['a number', '42', 'other'],
  ['a lone surrogate, raw and escaped', '["\uDC00", "\\ud800"]', 'list'],
] as const)('%s: %s', (_name, text, kind) => {
  expect(scanList(text).kind).toBe(kind);
  expect(parsed(text).ok).toBe(kind !== 'invalid');
});

test('a list nested 100,000 deep is scanned without recursing: one entry, and its depth', () => {
  const deep = '['.repeat(100_000) + ']'.repeat(100_000);
  const inner = deep.slice(1, -1);
  const text = `[\n  {"id": "a"},\n  ${inner}, "x"\n]`;
  const at = (part: string) => ({ start: text.indexOf(part), end: text.indexOf(part) + part.length });
  expect(scanList(text)).toEqual({
    kind: 'list',
    entries: [{ ...at('{"id": "a"}'), depth: 1 }, { ...at(inner), depth: 99_999 }, { ...at('"x"'), depth: 0 }],
  });
  expect(scanList(deep.slice(0, -1)).kind).toBe('invalid');
});
