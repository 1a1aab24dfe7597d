// The stored HTML of the editor's document. The kit's own getHTML writes the style
// attribute through the DOM's style object, and the browser then serialises an alignment as
// "text-align: center;" with a trailing semicolon; the stored form has none. Everything else
// is the kit's serialiser unchanged.
import type { Editor } from '@tiptap/core';
import { DOMSerializer } from '@tiptap/pm/model';

export function editorHtml(editor: Editor): string {
  const fragment = DOMSerializer.fromSchema(editor.schema).serializeFragment(editor.state.doc.content);
  const container = document.implementation.createHTMLDocument().createElement('div');
  container.appendChild(fragment);
  for (const element of container.querySelectorAll('[style]')) {
    // setAttribute keeps the text exactly as given, unlike the style object.
    element.setAttribute('style', element.getAttribute('style')!.replace(/;\s*$/, ''));
  }
  return container.innerHTML;
}
