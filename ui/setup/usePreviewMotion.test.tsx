import { act, cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { PREVIEW_CYCLE, PREVIEW_TICK_MS } from './previewMotion';
import { usePreviewMotion } from './usePreviewMotion';

function Moving() {
  const ref = useRef<HTMLDivElement>(null);
  usePreviewMotion(ref);
  return <div ref={ref} data-testid="grid" />;
}

let focused = true;
let visibility: DocumentVisibilityState = 'visible';
beforeEach(() => {
  vi.useFakeTimers();
  focused = true;
  visibility = 'visible';
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const frame = (el: HTMLElement) => el.getAttribute('data-preview-frame');
const ticks = (n: number) => act(() => { vi.advanceTimersByTime(n * PREVIEW_TICK_MS); });

test('the previews move one tick at a time while the window is seen, round their cycle', () => {
  const { getByTestId } = render(<Moving />);
  const grid = getByTestId('grid');
  expect(frame(grid)).toBe('0');
  ticks(1);
  expect(frame(grid)).toBe('1');
  ticks(PREVIEW_CYCLE - 1);
  expect(frame(grid)).toBe('0');
});

test('a tick names its frame and writes no style of its own; the frames\' rules go with the grid', () => {
  const { getByTestId, unmount } = render(<Moving />);
  ticks(5);
  // Custom properties written at every tick were kept by the web view for good.
  expect(getByTestId('grid').getAttribute('style')).toBeNull();
  expect(document.head.textContent).toContain('[data-preview-frame="5"]');
  unmount();
  expect(document.head.textContent).not.toContain('[data-preview-frame=');
});

test.each([
  ['loses the focus', () => { focused = false; window.dispatchEvent(new Event('blur')); }, () => { focused = true; window.dispatchEvent(new Event('focus')); }],
  ['is hidden', () => { visibility = 'hidden'; document.dispatchEvent(new Event('visibilitychange')); }, () => { visibility = 'visible'; document.dispatchEvent(new Event('visibilitychange')); }],
])('while the window %s they stand still, and move again when it is back', (_name, leave, come_back) => {
  const { getByTestId } = render(<Moving />);
  const grid = getByTestId('grid');
  ticks(1);
  act(leave);
  const still = frame(grid);
  ticks(10);
  expect(frame(grid)).toBe(still);
  expect(vi.getTimerCount()).toBe(0);
  act(come_back);
  ticks(1);
  expect(frame(grid)).not.toBe(still);
});

test('a window that starts without the focus shows the first frame and waits; nothing runs after the grid goes', () => {
  focused = false;
  const { getByTestId, unmount } = render(<Moving />);
  expect(frame(getByTestId('grid'))).toBe('0');
  expect(vi.getTimerCount()).toBe(0);
  focused = true;
  act(() => { window.dispatchEvent(new Event('focus')); });
  expect(vi.getTimerCount()).toBe(1);
  unmount();
  expect(vi.getTimerCount()).toBe(0);
});
