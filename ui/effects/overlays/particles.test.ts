import { describe, expect, test } from 'vitest';
import { ASH_COUNT, CONFETTI_COUNT, makeAsh, makeConfetti, stepAsh, stepConfetti } from './particles';

/** Hands out 0.0, 0.1, 0.2 … 0.9 and around again, so each field shows which draw it took. */
function counting() {
  let n = 0;
  return () => (n++ % 10) / 10;
}

describe('confetti', () => {
  test('120 pieces, each field from its own draw in field order', () => {
    const pieces = makeConfetti(1000, 800, counting());
    expect(pieces).toHaveLength(CONFETTI_COUNT);
    const piece = pieces[0];
    expect(piece.x).toBe(0);
    expect(piece.y).toBeCloseTo(-40, 10);
    expect(piece.w).toBeCloseTo(7.6, 10);
    expect(piece.h).toBeCloseTo(5.8, 10);
    expect(piece.color).toBe('#378ADD'); // floor(0.4 × 7) = 2
    expect(piece.speed).toBeCloseTo(4, 10);
    expect(piece.angle).toBeCloseTo(0.6 * 2 * Math.PI, 10);
    expect(piece.spin).toBeCloseTo(0.03, 10);
    expect(piece.drift).toBeCloseTo(0.45, 10);
    expect(piece.opacity).toBeCloseTo(0.98, 10);
    // Ten draws per piece: the next one starts over at 0.0.
    expect(pieces[1]).toEqual(piece);
  });

  test('a frame moves, spins and drifts each piece; one beyond the bottom comes back on top', () => {
    const pieces = makeConfetti(1000, 800, () => 0.5);
    pieces[1].y = 818;
    stepConfetti(pieces, 1000, 800, () => 0.25);
    expect(pieces[0]).toMatchObject({ x: 500, y: -196, angle: Math.PI });
    expect(pieces[1]).toMatchObject({ x: 250, y: -20 });
  });
});

describe('ash', () => {
  test('60 particles, each field from its own draw in field order', () => {
    const particles = makeAsh(1000, 800, counting());
    expect(particles).toHaveLength(ASH_COUNT);
    const [first, second] = particles;
    expect(first.x).toBe(0);
    expect(first.y).toBeCloseTo(-80, 10);
    expect(first.r).toBeCloseTo(2.1, 10);
    expect(first.speed).toBeCloseTo(0.95, 10);
    expect(first.drift).toBeCloseTo(-0.08, 10);
    expect(first.opacity).toBeCloseTo(0.4, 10);
    expect(second.x).toBeCloseTo(600, 10); // the seventh draw
  });

  test('a particle beyond the bottom by more than 10 px comes back at -10', () => {
    const particles = makeAsh(1000, 800, () => 0.5);
    particles[0].y = 809;
    particles[1].y = 808;
    stepAsh(particles, 1000, 800, () => 0.1);
    expect(particles[0]).toMatchObject({ y: -10, x: 100 });
    expect(particles[1]).toMatchObject({ y: 809.25, x: 500 });
  });
});
