// Shared set-up for the jsdom unit tests.
import { afterEach } from 'vitest';

/** Runs a module's reset when the test file uses the real module (a mocked one has none). */
function resetIfReal(reset: () => void): void {
  try {
    reset();
  } catch {
    // The test file replaced the module: its stand-in keeps no state of the page's.
  }
}

// Each test is a page that has just loaded: no host, nothing stored, nothing held in memory.
afterEach(async () => {
  localStorage.clear();
  delete (globalThis as { hostBridge?: unknown }).hostBridge;
  const sessions = await import('../records/sessionStore');
  const files = await import('../storage/fileStore');
  const retries = await import('../storage/retry');
  resetIfReal(() => sessions.forgetSessionStore());
  resetIfReal(() => files.forgetMadeFolders());
  resetIfReal(() => retries.forgetRetries());
});
