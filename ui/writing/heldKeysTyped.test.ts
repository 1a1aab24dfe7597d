import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, test } from 'vitest';
import type { HeldKey } from '../shell/keysAhead';
import { typeHeldKeys } from './heldKeysTyped';
import { richTextOptions } from './RichTextEditor';

const chars = (text: string): HeldKey[] => [...text].map((c) => ({ text: c }));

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
