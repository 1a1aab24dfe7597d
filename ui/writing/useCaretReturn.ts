// Keeps the place where the writer's caret stood when the keyboard left the text, so that
// carrying on after an end card or a pause puts the next key exactly there. Without this the
// keys went to a button that had just gone away, and in kamikaze the idle count went on while
// the writer typed into nothing.
import type { SelectionBookmark, Transaction } from '@tiptap/pm/state';
import type { Editor } from '@tiptap/react';
import { useCallback, useEffect, useRef } from 'react';

/**
 * Remembers the editor's selection each time it loses the focus and follows it through every
 * change made to the document until the focus comes back (a word bomb may strike under a
 * card and move the editor's own selection to the gap). The returned function gives the
 * editor the focus again with that selection; it leaves an editor that already has the focus,
 * or cannot take it, as it is.
 */
export function useCaretReturn(editor: Editor | null): () => void {
  const left = useRef<SelectionBookmark | null>(null);

  useEffect(() => {
    if (!editor) return;
    const onBlur = () => {
      left.current = editor.state.selection.getBookmark();
    };
    const onFocus = () => {
      left.current = null;
    };
    const onTransaction = ({ transaction, appendedTransactions }: { transaction: Transaction; appendedTransactions: Transaction[] }) => {
      for (const step of [transaction, ...appendedTransactions]) {
        if (left.current && step.docChanged) left.current = left.current.map(step.mapping);
      }
    };
    editor.on('blur', onBlur);
    editor.on('focus', onFocus);
    editor.on('transaction', onTransaction);
    return () => {
      editor.off('blur', onBlur);
      editor.off('focus', onFocus);
      editor.off('transaction', onTransaction);
      left.current = null;
    };
  }, [editor]);

  return useCallback(() => {
    if (!editor || editor.isDestroyed || !editor.isEditable || editor.view.hasFocus()) return;
    const bookmark = left.current;
    if (bookmark) {
      const selection = bookmark.resolve(editor.state.doc);
      // An unchanged selection keeps the formatting pending at the caret.
      if (!selection.eq(editor.state.selection)) editor.view.dispatch(editor.state.tr.setSelection(selection));
    }
    // At once rather than on the next frame, so that a key pressed right after the click lands.
    editor.view.focus();
  }, [editor]);
}
