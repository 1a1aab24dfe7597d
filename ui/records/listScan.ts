// A stored list read as text, in one pass and without recursing: whether it is JSON at all,
// whether it is a list, and where each entry begins and ends with how deep it nests. A hand
// edit can put an entry into sessions.json nested far deeper than the engine's parser or
// serialiser goes (WebKit's JSON.parse may give up with a RangeError), and the file form of such
// an entry grows with the square of its depth; this finds such entries, in time linear in the
// text, so that the store can keep them in the file without ever parsing or writing them.
//
// What counts as JSON is exactly what JSON.parse accepts.

export interface ScannedEntry {
  /** Where the entry's text begins and ends (exclusive) in the scanned text. */
  start: number;
  end: number;
  /** How many containers deep the entry nests: 0 for a scalar, 1 for [] or {"a": 1}. */
  depth: number;
}

export type ListScan =
  | { kind: 'invalid' }
  | { kind: 'null' }
  /** Valid JSON that is neither a list nor null. */
  | { kind: 'other' }
  | { kind: 'list'; entries: ScannedEntry[] };

const INVALID: ListScan = { kind: 'invalid' };

const TAB = 0x09, LINE_FEED = 0x0a, RETURN = 0x0d, SPACE = 0x20;
const QUOTE = 0x22, BACKSLASH = 0x5c, COMMA = 0x2c, COLON = 0x3a, MINUS = 0x2d, PLUS = 0x2b, DOT = 0x2e;
const ZERO = 0x30, ONE = 0x31, NINE = 0x39, LOWER_E = 0x65, UPPER_E = 0x45, LOWER_U = 0x75;
const OPEN_LIST = 0x5b, CLOSE_LIST = 0x5d, OPEN_OBJECT = 0x7b, CLOSE_OBJECT = 0x7d;

// Inside a string only these need a look: its end, an escape, or a control character (which
// JSON does not allow there raw). Found by the engine's own search, a long text goes by fast.
const STRING_STOP = /["\\\u0000-\u001f]/g;
const SIMPLE_ESCAPES = new Set([...'"\\/bfnrt'].map((c) => c.charCodeAt(0)));
const WORDS = ['true', 'false', 'null'];

function skipSpace(text: string, at: number): number {
  for (;;) {
    const c = text.charCodeAt(at);
    if (c !== SPACE && c !== LINE_FEED && c !== RETURN && c !== TAB) return at;
    at += 1;
  }
}

function isDigit(c: number): boolean {
  return c >= ZERO && c <= NINE;
}

function isHex(c: number): boolean {
  return isDigit(c) || (c >= 0x41 && c <= 0x46) || (c >= 0x61 && c <= 0x66);
}

/** Just past the string whose opening quote is at `at`; -1 when it is no JSON string. */
function stringEnd(text: string, at: number): number {
  let from = at + 1;
  for (;;) {
    STRING_STOP.lastIndex = from;
    const stop = STRING_STOP.exec(text);
    if (stop === null) return -1;
    const i = stop.index;
    const c = text.charCodeAt(i);
    if (c === QUOTE) return i + 1;
    if (c !== BACKSLASH) return -1;
    const escape = text.charCodeAt(i + 1);
    if (SIMPLE_ESCAPES.has(escape)) {
      from = i + 2;
    } else if (escape === LOWER_U) {
      for (let h = i + 2; h < i + 6; h++) if (!isHex(text.charCodeAt(h))) return -1;
      from = i + 6;
    } else {
      return -1;
    }
  }
}

function digitsEnd(text: string, at: number): number {
  if (!isDigit(text.charCodeAt(at))) return -1;
  while (isDigit(text.charCodeAt(at))) at += 1;
  return at;
}

/** Just past the number that begins at `at`; -1 when it is no JSON number. */
function numberEnd(text: string, at: number): number {
  if (text.charCodeAt(at) === MINUS) at += 1;
  const first = text.charCodeAt(at);
  if (first === ZERO) at += 1;
  else if (first >= ONE && first <= NINE) at = digitsEnd(text, at);
  else return -1;
  if (text.charCodeAt(at) === DOT) {
    at = digitsEnd(text, at + 1);
    if (at < 0) return -1;
  }
  const e = text.charCodeAt(at);
  if (e === LOWER_E || e === UPPER_E) {
    at += 1;
    const sign = text.charCodeAt(at);
    if (sign === PLUS || sign === MINUS) at += 1;
    at = digitsEnd(text, at);
  }
  return at;
}

/** From a member's name at `at` to its value: the name, the colon and the space around them. */
function valueOfMember(text: string, at: number): number {
  if (text.charCodeAt(at) !== QUOTE) return -1;
  const end = stringEnd(text, at);
  if (end < 0) return -1;
  const colon = skipSpace(text, end);
  return text.charCodeAt(colon) === COLON ? skipSpace(text, colon + 1) : -1;
}

/** One scalar at `at`: just past it, or -1. */
function scalarEnd(text: string, at: number): number {
  const c = text.charCodeAt(at);
  if (c === QUOTE) return stringEnd(text, at);
  if (c === MINUS || isDigit(c)) return numberEnd(text, at);
  for (const word of WORDS) if (text.startsWith(word, at)) return at + word.length;
  return -1;
}

export function scanList(text: string): ListScan {
  // The open containers, innermost last, each by its opening character.
  const open: number[] = [];
  const entries: ScannedEntry[] = [];
  let rootIsList = false;
  let entry: ScannedEntry | null = null;
  let at = skipSpace(text, 0);
  const rootIsNull = text.startsWith('null', at);

  // At the start of each round a value begins at `at`.
  for (;;) {
    if (rootIsList && open.length === 1) entry = { start: at, end: at, depth: 0 };
    const c = text.charCodeAt(at);
    if (c === OPEN_LIST || c === OPEN_OBJECT) {
      if (open.length === 0) rootIsList = c === OPEN_LIST;
      open.push(c);
      if (entry && open.length - 1 > entry.depth) entry.depth = open.length - 1;
      at = skipSpace(text, at + 1);
      if (text.charCodeAt(at) === (c === OPEN_LIST ? CLOSE_LIST : CLOSE_OBJECT)) {
        open.pop();
        at += 1;
      } else {
        if (c === OPEN_OBJECT) at = valueOfMember(text, at);
        if (at < 0) return INVALID;
        continue;
      }
    } else {
      at = scalarEnd(text, at);
      if (at < 0) return INVALID;
    }

    // A value has ended at `at`: what follows closes containers, or leads to the next value.
    for (;;) {
      if (entry && open.length === 1) {
        entry.end = at;
        entries.push(entry);
        entry = null;
      }
      at = skipSpace(text, at);
      if (open.length === 0) {
        if (at !== text.length) return INVALID;
        if (rootIsList) return { kind: 'list', entries };
        return rootIsNull ? { kind: 'null' } : { kind: 'other' };
      }
      const inside = open[open.length - 1];
      const next = text.charCodeAt(at);
      if (next === (inside === OPEN_LIST ? CLOSE_LIST : CLOSE_OBJECT)) {
        open.pop();
        at += 1;
        continue;
      }
      if (next !== COMMA) return INVALID;
      at = skipSpace(text, at + 1);
      if (inside === OPEN_OBJECT) at = valueOfMember(text, at);
      if (at < 0) return INVALID;
      break;
    }
  }
}
