// The writing screen's one rich-text editor: the standard kit at its defaults plus block
// alignment. The counted plain text is the kit's own (counted from the document, see
// documentCount.ts); the stored HTML is the kit's serialiser with one correction
// (editorHtml.ts). The tests beside this file hold both forms fixed.
import { Editor as PlainEditor, type EditorOptions } from '@tiptap/core';
import type { Schema } from '@tiptap/pm/model';
import { EditorContent, useEditor, type Editor } from '@tiptap/react';
import TextAlign from '@tiptap/extension-text-align';
import StarterKit from '@tiptap/starter-kit';
import { memo, useState, type RefObject } from 'react';
import type { TextCount } from '../session/format';
import { documentCounter } from './documentCount';
import { EmptyDocumentHint, HINT_ATTRIBUTE } from './emptyDocumentHint';
import './RichTextEditor.css';

const HINT = 'Start writing\u2026';

export const CONTENT_ATTRIBUTES = {
  class: 'editor',
  spellcheck: 'false',
  [HINT_ATTRIBUTE]: HINT,
  // The hint is drawn by the style sheet, which assistive technology does not read: without a
  // name of its own the editor was an unnamed entry, the one control of the page without one.
  'aria-label': HINT,
} as const;

/** Built once for the page: every editor gets the same list, so no redraw can change it. */
export const EDITOR_EXTENSIONS = [
  StarterKit,
  TextAlign.configure({ types: ['paragraph', 'heading'] }),
  EmptyDocumentHint.configure({ hint: CONTENT_ATTRIBUTES[HINT_ATTRIBUTE] }),
];

/** What the screen hears at every update: the counts of the editor's plain text. */
export type EditorUpdate = (text: TextCount) => void;

/**
 * Creation options for one editor. `forward` gets the counts of the plain text at every update
 * event: every document change and every editability switch. Being editable at first is the
 * kit's default, so `editable` is left out and can never disagree with a later setEditable.
 */
export function richTextOptions(forward: EditorUpdate): Partial<EditorOptions> {
  // One counter per editor's schema: a rebuilt editor brings a schema of its own.
  let counted: { schema: Schema; count: ReturnType<typeof documentCounter> } | undefined;
  return {
    extensions: EDITOR_EXTENSIONS,
    content: '',
    // The kit focuses on a zero-delay timer once mounted, with the caret at the start.
    autofocus: 'start',
    editorProps: { attributes: { ...CONTENT_ATTRIBUTES } },
    onUpdate: ({ editor }) => {
      if (counted?.schema !== editor.schema) counted = { schema: editor.schema, count: documentCounter(editor.schema) };
      forward(counted.count(editor.state.doc));
    },
  };
}

/**
 * One editor for the life of the calling screen. The update handler reads `forwarder` at
 * each event, so the screen can swap its handler after every render without touching the
 * editor; the empty dependency list keeps the editor from ever being rebuilt, and the one
 * options object keeps the kit from re-applying options at every redraw (it compares them).
 */
export function useRichTextEditor(forwarder: RefObject<EditorUpdate>): Editor | null {
  const [options] = useState(() => ({
    ...richTextOptions((text) => forwarder.current(text)),
    // Made during render, the kit's editor is destroyed again by its own one-millisecond timer
    // whenever the screen's effects run later than that (a screen whose chunk has only just
    // arrived): the screen then holds a destroyed editor until its next redraw, and an early
    // "End session" could not read the text. Made in the mount effect, it is made once.
    immediatelyRender: false,
  }));
  return useEditor(options, []);
}

/**
 * Builds, edits and drops one editor on an element of its own that is never shown. The first
 * editor of a page is made by code the engine has not run yet, which costs several times what
 * later ones do; run once while the user is still on the setup screen, this moves that cost
 * out of "Start writing".
 */
export function warmEditorCode(): void {
  const editor = new PlainEditor({ ...richTextOptions(() => {}), element: document.createElement('div') });
  editor.commands.insertContent('warm');
  editor.destroy();
}

/** The plain wrapper block around the content element; the screen's redraws pass it by. */
export const RichTextEditorContent = memo(function RichTextEditorContent({ editor }: { editor: Editor | null }) {
  return <EditorContent editor={editor} className="editorContent" />;
});
