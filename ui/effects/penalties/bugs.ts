export const BUG_TYPES = ['spider', 'roach', 'ant'] as const;
export type BugType = (typeof BUG_TYPES)[number];

export interface Bug {
  id: number;
  type: BugType;
  /** Left edge, percent of the layer's width. */
  x: number;
  durationMs: number;
  delayMs: number;
  size: number;
}

/** The draws are taken in field order: type, x, duration, delay, size. */
export function makeBug(id: number, random: () => number = Math.random): Bug {
  return {
    id,
    type: BUG_TYPES[Math.floor(random() * 3)],
    x: random() * 88 + 2,
    durationMs: 5000 + random() * 5000,
    delayMs: random() * 3000,
    size: 28 + Math.floor(random() * 18),
  };
}

/**
 * Brings the list to `count` insects: new ones are appended (numbered from `nextId` on), and a
 * shorter count keeps the oldest. Returns the same list when nothing changes.
 */
export function reconcileBugs(
  bugs: readonly Bug[],
  count: number,
  nextId: number,
  random: () => number = Math.random,
): { bugs: readonly Bug[]; nextId: number } {
  if (count === bugs.length) return { bugs, nextId };
  if (count < bugs.length) return { bugs: bugs.slice(0, Math.max(0, count)), nextId };
  const added: Bug[] = [];
  let id = nextId;
  while (bugs.length + added.length < count) added.push(makeBug(id++, random));
  return { bugs: [...bugs, ...added], nextId: id };
}
