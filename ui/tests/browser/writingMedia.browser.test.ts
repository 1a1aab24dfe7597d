// The page's media as the web view itself decodes them, and the two stings of the writing
// screen played in a real session.
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { expect, inject, test } from 'vitest';
import type { Page } from 'playwright-core';
import { pageOpener } from './chromium';

const openPage = pageOpener();

const builtAsset = (stem: string, ext: string) => {
  const name = readdirSync(join(inject('pageDir'), 'assets')).find((file) => file.startsWith(`${stem}-`) && file.endsWith(`.${ext}`));
  if (!name) throw new Error(`${stem}.${ext} is not in the built page`);
  return `/assets/${name}`;
};

test.each([
  ['tick', 0.29],
  ['alarm', 2.02],
  ['boom', 2.81],
  ['victory', 6.0],
  ['defeat', 4.27],
])('%s.mp3 decodes in the web view to stereo of %f s, audible and unclipped', async (stem, seconds) => {
  const opened = await openPage();
  const decoded = await opened.page.evaluate(async (url) => {
    const bytes = await (await fetch(url)).arrayBuffer();
    const buffer = await new OfflineAudioContext(2, 1, 48000).decodeAudioData(bytes);
    let peak = 0;
    let energy = 0;
    for (let c = 0; c < buffer.numberOfChannels; c++) {
      for (const sample of buffer.getChannelData(c)) {
        peak = Math.max(peak, Math.abs(sample));
        energy += sample * sample;
      }
    }
    const rms = Math.sqrt(energy / (buffer.length * buffer.numberOfChannels));
    return { channels: buffer.numberOfChannels, length: buffer.length, peak, rms };
  }, builtAsset(stem, 'mp3'));
  expect(decoded.channels).toBe(2);
  expect(decoded.length / 48000).toBeCloseTo(seconds, 2);
  expect(decoded.peak).toBeLessThan(1);
  expect(decoded.peak).toBeGreaterThan(0.4);
  expect(decoded.rms).toBeGreaterThan(0.02);
  expect(opened.errors).toEqual([]);
});

test('the alarm decodes to exactly its loop length, so looping it leaves no gap', async () => {
  const opened = await openPage();
  const ends = await opened.page.evaluate(async (url) => {
    const bytes = await (await fetch(url)).arrayBuffer();
    const buffer = await new OfflineAudioContext(2, 1, 48000).decodeAudioData(bytes);
    const left = buffer.getChannelData(0);
    return { length: buffer.length, first: left[0], last: left[left.length - 1] };
  }, builtAsset('alarm', 'mp3'));
  expect(ends.length).toBe(2.02 * 48000);
  // The seam sits in the quiet dip between two tones: no step where the loop starts again.
  expect(Math.abs(ends.first - ends.last)).toBeLessThan(0.02);
});

test('explosion.gif loads as a 328 by 328 image', async () => {
  const opened = await openPage();
  const size = await opened.page.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  }, builtAsset('explosion', 'gif'));
  expect(size).toEqual([328, 328]);
});

/** Records the length of every buffer the page starts playing. */
function recordPlayback() {
  const played: number[] = [];
  (window as unknown as { played: number[] }).played = played;
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (this: AudioBufferSourceNode, ...args: Parameters<typeof start>) {
    if (this.buffer) played.push(Math.round(this.buffer.duration * 100) / 100);
    return start.apply(this, args);
  };
}

const played = (page: Page) => page.evaluate(() => (window as unknown as { played: number[] }).played);

test('defeat and then the goal play their stings, with the sound style "none", without an error', async () => {
  const opened = await openPage();
  const { page, errors } = opened;
  await opened.context.addInitScript(recordPlayback);
  await page.evaluate(() => {
    // A hand-edited file: a goal of three words and a limit of three seconds.
    localStorage.setItem('quillstreak/settings.json', JSON.stringify({ wordGoal: 3, timeLimit: 0.05, soundStyle: 'none', autoSave: false }));
  });
  await page.reload();
  await page.getByRole('button', { name: 'Start writing' }).click();
  await page.locator('[data-screen="session"] .editor').waitFor();

  const deadline = Date.now() + 8000;
  while ((await played(page)).length === 0 && Date.now() < deadline) await page.waitForTimeout(100);
  expect(await played(page)).toEqual([4.27]);

  await page.keyboard.type('one two three');
  const goalDeadline = Date.now() + 5000;
  while ((await played(page)).length < 2 && Date.now() < goalDeadline) await page.waitForTimeout(100);
  expect(await played(page)).toEqual([4.27, 6]);
  expect(await page.locator('.modeBadge', { hasText: 'Goal reached' }).count()).toBe(1);
  expect(errors).toEqual([]);
});
