import { act, cleanup, render } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, expect, test, vi } from 'vitest';
import { usePreviewMotion } from './usePreviewMotion';

function Moving() {
  const ref = useRef<HTMLDivElement>(null);
  usePreviewMotion(ref);
  return <div ref={ref} data-testid="grid" />;
}

let focused = true;
let visibility: DocumentVisibilityState = 'visible';
beforeEach(() => {
  focused = true;
  visibility = 'visible';
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const still = (el: HTMLElement) => el.hasAttribute('data-still');

test.each([
  ['loses the focus', () => { focused = false; window.dispatchEvent(new Event('blur')); }, () => { focused = true; window.dispatchEvent(new Event('focus')); }],
  ['is hidden', () => { visibility = 'hidden'; document.dispatchEvent(new Event('visibilitychange')); }, () => { visibility = 'visible'; document.dispatchEvent(new Event('visibilitychange')); }],
])('the previews move while the window is seen, stand still while it %s, and move again when it is back', (_name, leave, comeBack) => {
  const { getByTestId } = render(<Moving />);
  const grid = getByTestId('grid');
  expect(still(grid)).toBe(false);
  act(leave);
  expect(still(grid)).toBe(true);
  act(comeBack);
  expect(still(grid)).toBe(false);
});

test('a window that starts without the focus shows them standing; the grid gone, nothing follows the window', () => {
  focused = false;
  const { getByTestId, unmount } = render(<Moving />);
  const grid = getByTestId('grid');
  expect(still(grid)).toBe(true);
  const removed = vi.spyOn(window, 'removeEventListener');
  unmount();
  expect(removed.mock.calls.map(([type]) => type).sort()).toEqual(['blur', 'focus']);
  focused = true;
  window.dispatchEvent(new Event('focus'));
  expect(still(grid)).toBe(true);
});
