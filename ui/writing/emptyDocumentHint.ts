// Marks the first paragraph of an empty document so the style sheet can draw the hint text
// before the caret. A decoration lives in the view only, so neither the class nor the copied
// text can ever reach the stored HTML.
import { Extension } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

export const EMPTY_DOCUMENT_CLASS = 'is-editor-empty';
export const HINT_ATTRIBUTE = 'data-placeholder';

/**
 * Only empty paragraphs: no text, no line break, no rule, no other kind of block. Asked at every
 * redraw of the view, so it stops at the first block that decides it.
 */
export function isEmptyDocument(doc: ProseMirrorNode): boolean {
  for (let i = 0; i < doc.childCount; i++) {
    const block = doc.child(i);
    if (block.type.name !== 'paragraph' || block.childCount > 0) return false;
  }
  return true;
}

export interface EmptyDocumentHintOptions {
  /** The hint text; the editor set-up passes the content element's own attribute value. */
  hint: string;
}

export const EmptyDocumentHint = Extension.create<EmptyDocumentHintOptions>({
  name: 'emptyDocumentHint',

  addOptions() {
    return { hint: '' };
  },

  addProseMirrorPlugins() {
    const { hint } = this.options;
    return [
      new Plugin({
        key: new PluginKey('emptyDocumentHint'),
        props: {
          decorations(state) {
            const first = state.doc.firstChild;
            if (!first || !isEmptyDocument(state.doc)) return null;
            return DecorationSet.create(state.doc, [
              Decoration.node(0, first.nodeSize, { class: EMPTY_DOCUMENT_CLASS, [HINT_ATTRIBUTE]: hint }),
            ]);
          },
        },
      }),
    ];
  },
});
