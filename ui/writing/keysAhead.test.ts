import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, test } from 'vitest';
import { holdKeys, takeHeldKeys, typeHeldKeys, withKey, type HeldKey } from './keysAhead';
import { richTextOptions } from './RichTextEditor';

const key = (name: string, mods: Partial<KeyboardEvent> = {}) => ({
  key: name, ctrlKey: false, metaKey: false, altKey: false, shiftKey: false, isComposing: false, ...mods,
});
const chars = (text: string): HeldKey[] => [...text].map((c) => ({ text: c }));

describe('which keys are held', () => {
  test.each<[string, ReturnType<typeof key>, HeldKey[] | null]>([
    ['a letter', key('a'), chars('xa')],
    ['a capital with Shift', key('Q', { shiftKey: true }), chars('xQ')],
    ['a space', key(' '), chars('x ')],
    ['a character outside the basic plane', key('\u{1F41B}'), chars('x\u{1F41B}')],
    ['a character typed with AltGr', { ...key('@', { altKey: true }), getModifierState: (m: string) => m === 'AltGraph' }, chars('x@')],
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

  const press = (target: EventTarget, name: string, mods: KeyboardEventInit = {}) => {
    const event = new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...mods });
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
});

describe('typing the held keys', () => {
  let editor: Editor | undefined;
  afterEach(() => editor?.destroy());

  const typed = (keys: HeldKey[], before = '') => {
    editor = new Editor({ ...richTextOptions(() => {}), element: document.createElement('div') });
    if (before) editor.commands.insertContent(before);
    typeHeldKeys(editor, keys);
    return editor.getHTML();
  };

  test.each<[string, HeldKey[], string, string]>([
    ['characters at the caret, in order', chars('one two'), '', '<p>one two</p>'],
    ['after what the editor already holds', chars(' more'), 'some', '<p>some more</p>'],
    ['Enter splits the paragraph, Shift+Enter breaks the line', [...chars('a'), { enter: true, shift: false }, ...chars('b'), { enter: true, shift: true }, ...chars('c')], '', '<p>a</p><p>b<br>c</p>'],
    ['a typed pattern takes effect', chars('# Title'), '', '<h1>Title</h1><p></p>'],
  ])('%s', (_name, keys, before, html) => {
    expect(typed(keys, before)).toBe(html);
  });

  test('every key is a change the screen hears', () => {
    const heard: number[] = [];
    editor = new Editor({ ...richTextOptions((count) => heard.push(count.chars)), element: document.createElement('div') });
    typeHeldKeys(editor, chars('abc'));
    expect(heard).toEqual([1, 2, 3]);
  });
});
