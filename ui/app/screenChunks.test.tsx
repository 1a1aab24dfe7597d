import { act, render, screen } from '@testing-library/react';
import { Suspense } from 'react';
import { expect, test, vi } from 'vitest';
import { screenChunk } from './screenChunks';

const Shown = ({ label }: { label: string }) => <p>{label}</p>;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => { resolve = res; reject = rej; });
  return { promise, resolve, reject };
}

test('a screen asked for before its chunk arrived shows nothing, then itself once it has', async () => {
  const chunk = deferred<typeof Shown>();
  const { Screen } = screenChunk(() => chunk.promise);
  render(<Suspense fallback={<p>waiting</p>}><Screen label="writing" /></Suspense>);
  expect(screen.getByText('waiting')).not.toBeNull();
  await act(async () => chunk.resolve(Shown));
  expect(screen.getByText('writing')).not.toBeNull();
});

test('a screen whose chunk was requested ahead is drawn in the same frame, and the chunk is requested once', async () => {
  const load = vi.fn(async () => Shown);
  const { Screen, preload } = screenChunk(load);
  await Promise.all([preload(), preload()]);
  render(<Suspense fallback={<p>waiting</p>}><Screen label="summary" /></Suspense>);
  expect(screen.getByText('summary')).not.toBeNull();
  expect(screen.queryByText('waiting')).toBeNull();
  expect(load).toHaveBeenCalledTimes(1);
});

test('a chunk that failed to arrive is requested again by the next call', async () => {
  const load = vi.fn().mockRejectedValueOnce(new TypeError('Failed to fetch dynamically imported module')).mockResolvedValue(Shown);
  const { preload } = screenChunk(load);
  await expect(preload()).rejects.toThrow(TypeError);
  await expect(preload()).resolves.toBe(Shown);
  expect(load).toHaveBeenCalledTimes(2);
});
