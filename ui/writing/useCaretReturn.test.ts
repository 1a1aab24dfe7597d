// The caret's way back into the text, on a real editor: where the focus left it, moved along
// with the text by changes made meanwhile, and never forced on an editor that cannot take it.
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, test } from 'vitest';
import { EDITOR_EXTENSIONS } from './RichTextEditor';
import { useCaretReturn } from './useCaretReturn';

// Positions in the one paragraph: alpha 1–6, beta 7–11, gamma 12–17.
const TEXT = '<p>alpha beta gamma</p>';

let editor: Editor;
let elsewhere: HTMLButtonElement;

beforeEach(() => {
  const element = document.createElement('div');
  elsewhere = document.createElement('button');
  document.body.append(element, elsewhere);
  editor = new Editor({ extensions: EDITOR_EXTENSIONS, content: TEXT, element });
});
afterEach(() => {
  editor.destroy();
  document.body.replaceChildren();
});

/** The writer's selection, then the focus goes to a button. */
function leaveAt(from: number, to = from) {
  editor.view.focus();
  editor.commands.setTextSelection({ from, to });
  elsewhere.focus();
}

/** What the word bomb does: the word selected and deleted, the editor's caret left in the gap. */
const strike = (from: number, to: number) =>
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)).deleteSelection());
const selection = () => [editor.state.selection.from, editor.state.selection.to];

describe('the caret comes back', () => {
  test.each([
    ['a caret, nothing changed meanwhile', [17, 17], () => {}, 'alpha beta gamma', [17, 17]],
    ['a selected word, whole', [7, 11], () => {}, 'alpha beta gamma', [7, 11]],
    ['a caret after a word struck before it', [17, 17], () => strike(1, 6), ' beta gamma', [12, 12]],
    ['a caret before a word struck after it', [7, 7], () => strike(12, 17), 'alpha beta ', [7, 7]],
  ] as const)('%s', (_name, [from, to], meanwhile, text, expected) => {
    const { result } = renderHook(() => useCaretReturn(editor));
    leaveAt(from, to);
    meanwhile();
    result.current();
    expect(editor.view.hasFocus()).toBe(true);
    expect(editor.getText()).toBe(text);
    expect(selection()).toEqual(expected);
  });
});

describe('the editor is left as it is', () => {
  test('when it has the focus: its own selection counts, not the one from before', () => {
    const { result } = renderHook(() => useCaretReturn(editor));
    leaveAt(3);
    editor.view.focus();
    editor.commands.setTextSelection(9);
    result.current();
    expect(selection()).toEqual([9, 9]);
  });

  test('when it is read-only: the focus stays where it is', () => {
    const { result } = renderHook(() => useCaretReturn(editor));
    leaveAt(3);
    editor.setEditable(false);
    result.current();
    expect(document.activeElement).toBe(elsewhere);
  });
});
