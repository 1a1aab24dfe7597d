import { useEffect, type RefObject } from 'react';
import { onSeenChange, windowSeen } from '../windowSeen';

export interface ParticleSystem<T> {
  make: (width: number, height: number) => T[];
  step: (particles: T[], width: number, height: number) => void;
  draw: (ctx: CanvasRenderingContext2D, particles: readonly T[]) => void;
  /** Whether the first frame is drawn at once rather than on the next animation frame. */
  drawAtOnce: boolean;
}

/**
 * Sizes the canvas once, when the card opens (later resizes keep the old drawing size), makes the
 * particles and animates them until the card goes. Without a 2-D context the canvas stays empty.
 * A particle that falls out at the bottom comes back at the top, so while the card is open and
 * seen something always moves: the loop stands still while the window is hidden or has lost the
 * focus (the particles stay where they are) and ends with the card.
 */
export function useParticleCanvas<T>(canvasRef: RefObject<HTMLCanvasElement | null>, system: ParticleSystem<T>): void {
  useEffect(() => {
    const canvas = canvasRef.current;
    const ctx = canvas?.getContext('2d');
    if (!canvas || !ctx) return;
    const width = (canvas.width = canvas.offsetWidth);
    const height = (canvas.height = canvas.offsetHeight);
    const particles = system.make(width, height);
    let frame: number | undefined;
    const drawFrame = () => {
      ctx.clearRect(0, 0, width, height);
      system.step(particles, width, height);
      system.draw(ctx, particles);
    };
    const tick = () => {
      drawFrame();
      frame = requestAnimationFrame(tick);
    };
    const follow = () => {
      if (windowSeen()) {
        frame ??= requestAnimationFrame(tick);
      } else if (frame !== undefined) {
        cancelAnimationFrame(frame);
        frame = undefined;
      }
    };
    if (system.drawAtOnce) drawFrame();
    follow();
    const unsubscribe = onSeenChange(follow);
    return () => {
      unsubscribe();
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
    // Each card passes a fixed system; the loop lives exactly as long as the card.
  }, []);
}
