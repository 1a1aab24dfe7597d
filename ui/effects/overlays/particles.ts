// The falling confetti of the goal card and the ash of the defeat card. Every value takes its
// own random draw, in field order; motion is per animation frame.

type Random = () => number;

export const CONFETTI_COUNT = 120;
export const ASH_COUNT = 60;
export const CONFETTI_COLORS = ['#E24B4A', '#1D9E75', '#378ADD', '#EF9F27', '#D4537E', '#7F77DD', '#5DCAA5'] as const;

export interface ConfettiPiece {
  x: number;
  y: number;
  w: number;
  h: number;
  color: string;
  speed: number;
  angle: number;
  spin: number;
  drift: number;
  opacity: number;
}

export interface AshParticle {
  x: number;
  y: number;
  r: number;
  speed: number;
  drift: number;
  opacity: number;
}

export function makeConfetti(width: number, height: number, random: Random = Math.random): ConfettiPiece[] {
  return Array.from({ length: CONFETTI_COUNT }, () => ({
    x: random() * width,
    y: -random() * height * 0.5,
    w: 6 + random() * 8,
    h: 4 + random() * 6,
    color: CONFETTI_COLORS[Math.floor(random() * CONFETTI_COLORS.length)],
    speed: 2 + random() * 4,
    angle: random() * 2 * Math.PI,
    spin: (random() - 0.5) * 0.15,
    drift: (random() - 0.5) * 1.5,
    opacity: 0.8 + random() * 0.2,
  }));
}

/** Pieces that fall out at the bottom come back at the top, at a new place. */
export function stepConfetti(pieces: ConfettiPiece[], width: number, height: number, random: Random = Math.random): void {
  for (const piece of pieces) {
    piece.y += piece.speed;
    piece.x += piece.drift;
    piece.angle += piece.spin;
    if (piece.y > height + 20) {
      piece.y = -20;
      piece.x = random() * width;
    }
  }
}

export function drawConfetti(ctx: CanvasRenderingContext2D, pieces: readonly ConfettiPiece[]): void {
  for (const piece of pieces) {
    ctx.save();
    ctx.translate(piece.x, piece.y);
    ctx.rotate(piece.angle);
    ctx.globalAlpha = piece.opacity;
    ctx.fillStyle = piece.color;
    ctx.fillRect(-piece.w / 2, -piece.h / 2, piece.w, piece.h);
    ctx.restore();
  }
}

export function makeAsh(width: number, height: number, random: Random = Math.random): AshParticle[] {
  return Array.from({ length: ASH_COUNT }, () => ({
    x: random() * width,
    y: -random() * height,
    r: 1.5 + random() * 3,
    speed: 0.5 + random() * 1.5,
    drift: (random() - 0.5) * 0.8,
    opacity: 0.2 + random() * 0.4,
  }));
}

export function stepAsh(particles: AshParticle[], width: number, height: number, random: Random = Math.random): void {
  for (const particle of particles) {
    particle.y += particle.speed;
    particle.x += particle.drift;
    if (particle.y > height + 10) {
      particle.y = -10;
      particle.x = random() * width;
    }
  }
}

export function drawAsh(ctx: CanvasRenderingContext2D, particles: readonly AshParticle[]): void {
  for (const particle of particles) {
    ctx.beginPath();
    ctx.arc(particle.x, particle.y, particle.r, 0, Math.PI * 2);
    ctx.fillStyle = `rgba(180, 170, 160, ${particle.opacity})`;
    ctx.fill();
  }
}
