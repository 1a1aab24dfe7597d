import { defineConfig } from 'vitest/config';

// Browser tests drive Debian's Chromium against the built page (ui/dist) served on localhost.
export default defineConfig({
  test: {
    environment: 'node',
    include: ['tests/browser/**/*.browser.test.ts'],
    globalSetup: ['tests/browser/serve.ts'],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
