import { expect, test, vi } from 'vitest';
import { FakeHost } from '../tests/fakeHost';

// Stands in for a chunk that cannot be fetched until `loadable` is set.
const chunk = vi.hoisted(() => ({ loadable: false, loads: 0 }));
vi.mock('./fileService', async (importOriginal) => {
  chunk.loads += 1;
  if (!chunk.loadable) throw new TypeError('Failed to fetch dynamically imported module');
  return importOriginal();
});

test('a chunk that fails to load fails the operation, and the next use loads it again', async () => {
  const { loadFileService } = await import('./services');
  const { readJson, writeJson } = await import('./jsonStore');
  const host = new FakeHost().install();
  host.setText('quillstreak/stats.json', '{"from":"file"}');
  localStorage.setItem('quillstreak/stats.json', '{"from":"copy"}');

  await expect(loadFileService()).rejects.toThrow();
  await expect(readJson('quillstreak/stats.json')).resolves.toEqual({ from: 'copy' });
  await writeJson('quillstreak/x.json', 1);
  expect(localStorage.getItem('quillstreak/x.json')).toBe('1');
  expect(host.calls).toEqual([]);

  chunk.loadable = true;
  await expect(readJson('quillstreak/stats.json')).resolves.toEqual({ from: 'file' });
  const loadsAfterSuccess = chunk.loads;
  const [first, second] = await Promise.all([loadFileService(), loadFileService()]);
  expect(first).toBe(second);
  expect(chunk.loads).toBe(loadsAfterSuccess);
});
