// The writing screen's side of the keys held from "Start writing" on (shell/keysAhead.ts): its
// editor types them in order once it has taken the focus.
import type { Editor } from '@tiptap/core';
import { useEffect } from 'react';
import { takeHeldKeys, type HeldKey } from '../shell/keysAhead';

/**
 * Types `keys` into the editor at its selection, each the way a key pressed in the editor would
 * arrive there, so that typed patterns (a heading from "# ", a list from "- ") take effect too.
 */
export function typeHeldKeys(editor: Editor, keys: readonly HeldKey[]): void {
  const { view } = editor;
  for (const key of keys) {
    if ('enter' in key) {
      const event = new KeyboardEvent('keydown', { key: 'Enter', shiftKey: key.shift, cancelable: true });
      view.someProp('handleKeyDown', (handle) => handle(view, event));
      continue;
    }
    const { from, to } = view.state.selection;
    const typed = () => view.state.tr.insertText(key.text, from, to);
    if (!view.someProp('handleTextInput', (handle) => handle(view, from, to, key.text, typed))) view.dispatch(typed());
  }
}

/**
 * Types the held keys into the screen's editor once it has taken the focus at its start (its
 * creation event comes right after), and stops holding keys then. Keys still held when the
 * screen goes before that are dropped.
 */
export function useHeldKeysTyped(editor: Editor | null): void {
  useEffect(() => {
    if (!editor) return undefined;
    let typed = false;
    const typeAhead = () => {
      typed = true;
      typeHeldKeys(editor, takeHeldKeys());
    };
    if (editor.isInitialized) typeAhead();
    else editor.on('create', typeAhead);
    return () => {
      editor.off('create', typeAhead);
      if (!typed) takeHeldKeys();
    };
  }, [editor]);
}
