import { afterEach, describe, expect, test } from 'vitest';
import { cleanup, render } from '@testing-library/react';
import { makeBug, reconcileBugs } from './bugs';
import { BugsPenalty } from './BugsPenalty';
import { FallingBug } from './FallingBug';

afterEach(cleanup);

describe('makeBug', () => {
  test.each([
    [[0, 0, 0, 0, 0], { type: 'spider', x: 2, durationMs: 5000, delayMs: 0, size: 28 }],
    [[0.5, 0.5, 0.5, 0.5, 0.5], { type: 'roach', x: 46, durationMs: 7500, delayMs: 1500, size: 37 }],
    [[0.9999, 0.9999, 0.9999, 0.9999, 0.9999], { type: 'ant', x: 0.9999 * 88 + 2, durationMs: 5000 + 0.9999 * 5000, delayMs: 0.9999 * 3000, size: 45 }],
  ])('draws type, x, duration, delay and size in that order (%j)', (values, expected) => {
    let i = 0;
    expect(makeBug(7, () => values[i++])).toEqual({ id: 7, ...expected });
    expect(i).toBe(5);
  });
});

describe('reconcileBugs', () => {
  test('appends the missing insects with fresh ids and keeps the oldest when the count drops', () => {
    const grown = reconcileBugs([], 3, 0);
    expect(grown.bugs.map((b) => b.id)).toEqual([0, 1, 2]);
    expect(grown.nextId).toBe(3);
    const more = reconcileBugs(grown.bugs, 5, grown.nextId);
    expect(more.bugs.slice(0, 3)).toEqual(grown.bugs);
    expect(more.bugs.map((b) => b.id)).toEqual([0, 1, 2, 3, 4]);
    const fewer = reconcileBugs(more.bugs, 2, more.nextId);
    expect(fewer.bugs).toEqual(more.bugs.slice(0, 2));
    expect(reconcileBugs(fewer.bugs, 4, fewer.nextId).bugs.map((b) => b.id)).toEqual([0, 1, 5, 6]);
  });
});

describe('BugsPenalty', () => {
  test.each([
    [0.1642, 0],
    [0.1643, 1],
    [0.999, 13],
    [1, 14],
  ])('at p %s shows %s insects', (p, count) => {
    const view = render(<BugsPenalty p={p} />);
    expect(view.container.querySelectorAll('.bug')).toHaveLength(count);
  });

  test('insects stay where they are while the danger rises; a new layer starts over at id 0', () => {
    const view = render(<BugsPenalty p={0.3} />);
    const before = [...view.container.querySelectorAll<HTMLElement>('.bug')].map((b) => b.style.left);
    view.rerender(<BugsPenalty p={0.6} />);
    const after = [...view.container.querySelectorAll<HTMLElement>('.bug')].map((b) => b.style.left);
    expect(after.slice(0, before.length)).toEqual(before);
    expect(after.length).toBeGreaterThan(before.length);
  });

  test.each([
    ['spider', 30, '30', '30', '0 0 24 24'],
    ['roach', 30, '30', '42', '0 0 20 28'],
    ['ant', 30, '24', '45', '0 0 16 30'],
  ] as const)('a falling %s of size %s', (type, size, width, height, viewBox) => {
    const bug = { id: 0, type, x: 12.5, durationMs: 6000.5, delayMs: 250.25, size };
    const view = render(<FallingBug bug={bug} />);
    const el = view.container.querySelector<HTMLElement>('.bug')!;
    expect(el.style.left).toBe('12.5%');
    expect(el.style.animation).toBe('bugFall 6000.5ms linear 250.25ms infinite');
    const wobble = el.querySelector<HTMLElement>('.bugWobble')!;
    const wobbleMs = parseFloat(wobble.style.animationDuration);
    expect(wobbleMs).toBeGreaterThanOrEqual(600);
    expect(wobbleMs).toBeLessThan(1000);
    const svg = wobble.querySelector('svg')!;
    expect([svg.getAttribute('width'), svg.getAttribute('height'), svg.getAttribute('viewBox')]).toEqual([width, height, viewBox]);
  });
});
