import { afterEach, describe, expect, test, vi } from 'vitest';
import { holdKeys, holdKeysFromPress, noteKeysBeforePress, takeHeldKeys, withKey, type HeldKey, type KeyFacts } from './keysAhead';

const key = (name: string, mods: Partial<KeyFacts> = {}): KeyFacts => ({
  key: name, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, isComposing: false, ...mods,
});
const chars = (text: string): HeldKey[] => [...text].map((c) => ({ text: c }));

describe('which keys are held', () => {
  test.each<[string, KeyFacts, HeldKey[] | null]>([
    ['a letter', key('a'), chars('xa')],
    ['a capital with Shift', key('Q', { shiftKey: true }), chars('xQ')],
    ['a space', key(' '), chars('x ')],
    ['a character outside the basic plane', key('\u{1F41B}'), chars('x\u{1F41B}')],
    ['a character typed with AltGr', { ...key('@', { altKey: true }), altGraph: true }, chars('x@')],
    ['Enter', key('Enter'), [...chars('x'), { enter: true, shift: false }]],
    ['Shift+Enter', key('Enter', { shiftKey: true }), [...chars('x'), { enter: true, shift: true }]],
    ['Backspace takes the last key back', key('Backspace'), []],
    ['a command with Ctrl', key('b', { ctrlKey: true }), null],
    ['a command with Alt', key('x', { altKey: true }), null],
    ['a named key', key('ArrowLeft'), null],
    ['Shift alone', key('Shift', { shiftKey: true }), null],
    ['a dead key', key('Dead'), null],
    ['a key of a composition', key('a', { isComposing: true }), null],
  ])('%s', (_name, event, expected) => {
    expect(withKey(chars('x'), event)).toEqual(expected);
  });

  test('Backspace with nothing held holds nothing', () => {
    expect(withKey([], key('Backspace'))).toEqual([]);
  });
});

describe('holding', () => {
  afterEach(() => {
    takeHeldKeys();
  });

  const press = (target: EventTarget, name: string, mods: KeyboardEventInit = {}, at?: number) => {
    const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...mods });
    if (at !== undefined) Object.defineProperty(event, 'timeStamp', { value: at });
    target.dispatchEvent(event);
    return event;
  };

  test('holds keys in order from the call on, keeps them from their target, and hands them over once', () => {
    const button = document.body.appendChild(document.createElement('button'));
    const seen: string[] = [];
    button.addEventListener('keydown', (e) => seen.push(e.key));
    press(button, 'a');
    holdKeys();
    holdKeys();
    const held = ['b', 'c', 'x', 'Backspace', ' ', 'Enter'].map((name) => press(button, name));
    const command = press(button, 'z', { ctrlKey: true });
    expect(held.every((e) => e.defaultPrevented)).toBe(true);
    expect(command.defaultPrevented).toBe(false);
    expect(seen).toEqual(['a', 'z']);
    expect(takeHeldKeys()).toEqual([...chars('bc '), { enter: true, shift: false }]);
    expect(press(button, 'd').defaultPrevented).toBe(false);
    expect(takeHeldKeys()).toEqual([]);
    button.remove();
  });

  test.each([
    ['a press that becomes a start keeps the keys typed from the press on', true, chars('ab')],
    ['a press let go without a start drops them, and holds no more', false, []],
  ])('%s', async (_name, starts, expected) => {
    vi.useFakeTimers();
    holdKeysFromPress({ timeStamp: 0 });
    press(document.body, 'a');
    window.dispatchEvent(new Event('pointerup'));
    if (starts) holdKeys();
    await vi.runAllTimersAsync();
    press(document.body, 'b');
    expect(takeHeldKeys()).toEqual(expected);
    vi.useRealTimers();
  });

  test('a press takes over the keys typed after it that reached the page before it, and only those that went nowhere', () => {
    const stop = noteKeysBeforePress();
    const title = document.body.appendChild(document.createElement('input'));
    press(document.body, 'x', {}, 100);
    press(title, 'y', {}, 210);
    press(document.body, 'a', {}, 220);
    press(document.body, 'b', {}, 230);
    holdKeysFromPress({ timeStamp: 200 });
    holdKeys();
    press(document.body, 'c');
    expect(takeHeldKeys()).toEqual(chars('abc'));
    stop();
    title.remove();
  });
});
