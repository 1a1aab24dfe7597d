import { Editor } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';

/** A real editor over the standard extensions, mounted in a detached element. */
export function makeEditor(html: string, mount: HTMLElement = document.createElement('div')): Editor {
  return new Editor({ element: mount, extensions: [StarterKit], content: html });
}
