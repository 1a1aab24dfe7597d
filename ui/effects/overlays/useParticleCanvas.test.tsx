import { cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { useParticleCanvas, type ParticleSystem } from './useParticleCanvas';

let frames: Map<number, FrameRequestCallback>;
let nextFrame: number;
let focused: boolean;
const runFrame = () => {
  const pending = [...frames.values()];
  frames.clear();
  pending.forEach((callback) => callback(0));
};

beforeEach(() => {
  frames = new Map();
  nextFrame = 1;
  focused = true;
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => {
    frames.set(nextFrame, callback);
    return nextFrame++;
  });
  vi.stubGlobal('cancelAnimationFrame', (id: number) => frames.delete(id));
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue({ clearRect: () => {} } as unknown as CanvasRenderingContext2D);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

function Card({ system }: { system: ParticleSystem<number> }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useParticleCanvas(canvas, system);
  return <canvas ref={canvas} />;
}

test('the particles move at every frame while the card is open, and no frame is asked for after it has gone', () => {
  const step = vi.fn();
  const system: ParticleSystem<number> = { make: () => [1, 2, 3], step, draw: () => {}, drawAtOnce: true };
  const { unmount } = render(<Card system={system} />);
  expect(step).toHaveBeenCalledTimes(1);
  for (let i = 0; i < 100; i++) runFrame();
  expect(step).toHaveBeenCalledTimes(101);
  unmount();
  expect(frames.size).toBe(0);
  runFrame();
  expect(step).toHaveBeenCalledTimes(101);
});

test('the particles stand still while the window has lost the focus, and move on where they stood', () => {
  const step = vi.fn();
  const system: ParticleSystem<number> = { make: () => [1], step, draw: () => {}, drawAtOnce: false };
  const { unmount } = render(<Card system={system} />);
  for (let i = 0; i < 3; i++) runFrame();
  expect(step).toHaveBeenCalledTimes(3);
  focused = false;
  window.dispatchEvent(new Event('blur'));
  expect(frames.size).toBe(0);
  runFrame();
  expect(step).toHaveBeenCalledTimes(3);
  focused = true;
  window.dispatchEvent(new Event('focus'));
  window.dispatchEvent(new Event('focus'));
  expect(frames.size).toBe(1);
  runFrame();
  expect(step).toHaveBeenCalledTimes(4);
  unmount();
  expect(frames.size).toBe(0);
});
