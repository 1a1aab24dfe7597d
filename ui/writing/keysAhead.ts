// The keys a writer types after "Start writing" and before the editor holds the focus. The
// writing screen may still be on its way (its chunk), and once it is drawn the editor takes the
// focus only on a timer of its own; meanwhile the keys went to the start button or to the page
// and were lost. From the click on they are held here, kept from doing anything else, and the
// editor types them in order as soon as it is there.
import type { Editor } from '@tiptap/core';
import { useEffect } from 'react';

/** One held key: a character typed, or a paragraph break (a line break with Shift). */
export type HeldKey = { text: string } | { enter: true; shift: boolean };

type KeyFacts = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey' | 'shiftKey' | 'isComposing'> & {
  getModifierState?: (key: string) => boolean;
};

/**
 * The held keys after `event`, or null when the key is not one to hold (commands, arrows, Tab
 * and the like go their usual way). Backspace takes back the last held key, as it would have
 * in the text.
 */
export function withKey(held: readonly HeldKey[], event: KeyFacts): HeldKey[] | null {
  if (event.isComposing) return null;
  const altGraph = event.getModifierState?.('AltGraph') ?? false;
  if (event.ctrlKey || event.metaKey || (event.altKey && !altGraph)) return null;
  if (event.key === 'Backspace') return held.slice(0, -1);
  if (event.key === 'Enter') return [...held, { enter: true, shift: event.shiftKey }];
  // A character's key is the character itself; named keys (Shift, ArrowLeft, Dead ...) are words.
  if ([...event.key].length !== 1) return null;
  return [...held, { text: event.key }];
}

let held: HeldKey[] | null = null;

function hold(event: KeyboardEvent): void {
  if (!held) return;
  const next = withKey(held, event);
  if (!next) return;
  // A held key does nothing else: it neither presses the start button again nor reaches the
  // page's own key handlers.
  event.preventDefault();
  event.stopPropagation();
  held = next;
}

/** From now on, holds the keys the writer types, until they are taken or dropped. */
export function holdKeys(): void {
  if (held) return;
  held = [];
  window.addEventListener('keydown', hold, true);
}

/** Stops holding keys and hands over those held so far (none when nothing was holding them). */
export function takeHeldKeys(): HeldKey[] {
  const taken = held ?? [];
  held = null;
  window.removeEventListener('keydown', hold, true);
  return taken;
}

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
