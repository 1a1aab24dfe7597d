import { afterEach, expect, test, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { DEFAULT_CONFIG, type SessionConfig } from '../session/config';
import { useAppStore } from '../shell/store';
import { SetupScreen } from './SetupScreen';

function show(config: Record<string, unknown> = {}) {
  useAppStore.setState({ config: { ...DEFAULT_CONFIG, ...config } as SessionConfig });
  const onStart = vi.fn();
  const { container } = render(<SetupScreen onStart={onStart} />);
  const root = container.querySelector<HTMLElement>('[data-screen="setup"]')!;
  return { root, onStart, config: () => useAppStore.getState().config };
}

const slider = (name: string) => screen.getByRole<HTMLInputElement>('slider', { name });

afterEach(() => {
  cleanup();
});

test('the root carries its screen, its theme and its class', () => {
  const { root } = show({ theme: 'forest' });
  expect(root.className).toBe('page');
  expect(root.dataset.theme).toBe('forest');
});

test.each([
  { mode: 'zen', grace: false, styles: 'disabled' },
  { mode: 'pressure', grace: true, styles: 'usable' },
  { mode: 'kamikaze', grace: true, styles: 'hidden' },
  { mode: 'sprint', grace: true, styles: 'usable' },
])('mode $mode: grace row shown $grace, penalty and sound $styles', ({ mode, grace, styles }) => {
  const { root } = show({ mode });
  expect(root.querySelector('.graceRow') !== null).toBe(grace);
  const buttons = [...root.querySelectorAll<HTMLButtonElement>('.penaltyCard, .soundCard')];
  expect(buttons.length).toBe(styles === 'hidden' ? 0 : 9);
  expect(root.querySelectorAll('.divider').length).toBe(styles === 'hidden' ? 1 : 3);
  if (styles !== 'hidden') expect(buttons.every((b) => b.disabled)).toBe(styles === 'disabled');
});

test('a stored goal off the slider steps is shown as stored while the thumb snaps', () => {
  const { root } = show({ wordGoal: 333, timeLimit: 2 });
  expect(root.querySelector('.goalVal')!.textContent).toBe('333');
  expect(slider('Words').value).toBe('350');
  expect(screen.getByText('2 min')).toBeTruthy();
  expect(slider('Time').value).toBe('5');
  expect(root.querySelectorAll('.presetActive')).toHaveLength(0);
});

test('a stored string "500" selects no preset', () => {
  const { root } = show({ wordGoal: '500' });
  const words = root.querySelector('.goalHalf')!;
  expect(words.querySelectorAll('.presetActive')).toHaveLength(0);
  expect(slider('Words').value).toBe('500');
});

test('moving a slider writes the slider number, even over an off-step value', () => {
  const { config } = show({ gracePeriod: 99 });
  expect(screen.getByText('99s')).toBeTruthy();
  fireEvent.change(slider('Grace period'), { target: { value: '12' } });
  expect(config().gracePeriod).toBe(12);
});

test('the title field drops leading white space only and accepts 80 characters', () => {
  const { config } = show();
  const field = screen.getByPlaceholderText<HTMLInputElement>('Session title (optional)');
  expect(field.maxLength).toBe(80);
  fireEvent.change(field, { target: { value: '  \tword' } });
  expect(config().sessionTitle).toBe('word');
  fireEvent.change(field, { target: { value: 'word ' } });
  expect(config().sessionTitle).toBe('word ');
  expect(field.value).toBe('word ');
});

test('a switch shows a non-boolean by its truth and flips it to a boolean', () => {
  const { config } = show({ allowPause: 'yes', autoSave: 0 });
  const pause = screen.getByRole('switch', { name: 'Allow pause' });
  const save = screen.getByRole('switch', { name: 'Auto-save' });
  expect(pause.getAttribute('aria-checked')).toBe('true');
  expect(pause.className).toBe('toggle toggleOn');
  expect(save.getAttribute('aria-checked')).toBe('false');
  fireEvent.click(pause);
  expect(config().allowPause).toBe(false);
  fireEvent.click(save);
  expect(config().autoSave).toBe(true);
});

test('an unknown theme and font select nothing and leave the preview in the page font', () => {
  const { root } = show({ theme: 'blue', fontFamily: 'comic', fontSize: 20 });
  expect(root.querySelectorAll('.themeBtnActive, .fontBtnActive')).toHaveLength(0);
  const preview = root.querySelector<HTMLElement>('.preview')!;
  expect(preview.style.fontFamily).toBe('');
  expect(preview.style.fontSize).toBe('20px');
});

test.each([
  { font: 'serif', family: 'Georgia, serif' },
  { font: 'mono', family: 'Consolas, monospace' },
  { font: 'sans', family: '' },
])('the preview draws $font as "$family"', ({ font, family }) => {
  const { root } = show({ fontFamily: font });
  expect(root.querySelector<HTMLElement>('.preview')!.style.fontFamily).toBe(family);
});

test('changing the mode keeps the hidden choices', () => {
  const { root, config } = show({ penaltyStyle: 'glitch', soundStyle: 'alarm' });
  fireEvent.click(screen.getByText('Kamikaze').closest('button')!);
  fireEvent.click(screen.getByText('Pressure').closest('button')!);
  expect(config()).toMatchObject({ mode: 'pressure', penaltyStyle: 'glitch', soundStyle: 'alarm' });
  expect(root.querySelector('.penaltyActive .penaltyName')!.textContent).toBe('Glitch');
  expect(root.querySelector('.soundActive .soundName')!.textContent).toBe('Alarm');
});

test('"Start writing" hands over', () => {
  const { onStart } = show();
  fireEvent.click(screen.getByRole('button', { name: 'Start writing' }));
  expect(onStart).toHaveBeenCalledTimes(1);
});
