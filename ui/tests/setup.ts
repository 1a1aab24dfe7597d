// Shared set-up for the jsdom unit tests.
import { afterEach } from 'vitest';

afterEach(() => {
  localStorage.clear();
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
});
