import { render, screen } from '@testing-library/react';
import { afterEach, expect, test, vi } from 'vitest';
import { CHUNK_RETRY_DELAYS_MS, screenChunk } from './screenChunks';

const Shown = ({ label }: { label: string }) => <p>{label}</p>;
const unfetched = () => new TypeError('Failed to fetch dynamically imported module');

afterEach(() => {
  vi.useRealTimers();
});

test('a chunk requested ahead is drawn directly, and is requested once', async () => {
  const load = vi.fn(async () => Shown);
  const { Screen, preload, ready } = screenChunk(load);
  expect(ready()).toBe(false);
  await Promise.all([preload(), preload()]);
  expect(ready()).toBe(true);
  render(<Screen label="summary" />);
  expect(screen.getByText('summary')).not.toBeNull();
  expect(load).toHaveBeenCalledTimes(1);
});

test('a screen drawn before its chunk is there is a fault of the caller, never an empty frame', () => {
  const { Screen } = screenChunk(() => new Promise<typeof Shown>(() => {}));
  vi.spyOn(console, 'error').mockImplementation(() => {});
  expect(() => render(<Screen label="writing" />)).toThrow(/before its chunk arrived/);
  vi.restoreAllMocks();
});

test.each([
  ['arrives at the first request', 0, 1, true],
  ['arrives at the second', 1, 2, true],
  ['arrives at the third', 2, 3, true],
  ['fails three times: given up', 3, 3, false],
])('a chunk that %s', async (_name, failures, requests, arrives) => {
  vi.useFakeTimers();
  let failed = 0;
  const load = vi.fn(async () => {
    if (failed < failures) {
      failed += 1;
      throw unfetched();
    }
    return Shown;
  });
  const { preload, ready } = screenChunk(load);
  const outcome = preload().then(() => 'arrived', () => 'given up');
  await vi.runAllTimersAsync();
  expect(await outcome).toBe(arrives ? 'arrived' : 'given up');
  expect(load).toHaveBeenCalledTimes(requests);
  expect(ready()).toBe(arrives);
});

test('the retries wait between requests, and a request after giving up starts anew', async () => {
  vi.useFakeTimers();
  const load = vi.fn(async (): Promise<typeof Shown> => { throw unfetched(); });
  const { preload } = screenChunk(load);
  const first = preload().catch(() => 'given up');
  await vi.advanceTimersByTimeAsync(0);
  expect(load).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(CHUNK_RETRY_DELAYS_MS[0] - 1);
  expect(load).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(1);
  expect(load).toHaveBeenCalledTimes(2);
  await vi.runAllTimersAsync();
  expect(await first).toBe('given up');

  load.mockResolvedValue(Shown);
  await expect(preload()).resolves.toBe(Shown);
  expect(load).toHaveBeenCalledTimes(4);
});
