// The keys a writer types after pressing "Start writing" and before the editor holds the focus.
// The writing screen may still be on its way (its chunk), and once it is drawn the editor takes
// the focus only on a timer of its own; meanwhile the keys went to the start button or to the
// page and were lost. From the press on they are held here, kept from doing anything else, and
// the writing screen types them into its editor in order (writing/heldKeysTyped.ts).
//
// The web view hands the page its keys and its pointer events on queues of their own, so a key
// typed right after the click can reach the page before the press itself. The setup screen
// therefore notes the keys that reach no control while it is up, and a press takes over those
// the writer typed after it, by their time stamps.

/** One held key: a character typed, or a paragraph break (a line break with Shift). */
export type HeldKey = { text: string } | { enter: true; shift: boolean };

export interface KeyFacts {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  isComposing: boolean;
  /** AltGr, with which some layouts type ordinary characters. */
  altGraph?: boolean;
}

/**
 * The held keys after `key`, or null when the key is not one to hold (commands, arrows, Tab
 * and the like go their usual way). Backspace takes back the last held key, as it would have
 * in the text.
 */
export function withKey(held: readonly HeldKey[], key: KeyFacts): HeldKey[] | null {
  if (key.isComposing) return null;
  if (key.ctrlKey || key.metaKey || (key.altKey && !key.altGraph)) return null;
  if (key.key === 'Backspace') return held.slice(0, -1);
  if (key.key === 'Enter') return [...held, { enter: true, shift: key.shiftKey }];
  // A character's key is the character itself; named keys (Shift, ArrowLeft, Dead ...) are words.
  if ([...key.key].length !== 1) return null;
  return [...held, { text: key.key }];
}

const factsOf = (event: KeyboardEvent): KeyFacts => ({
  key: event.key,
  ctrlKey: event.ctrlKey,
  metaKey: event.metaKey,
  altKey: event.altKey,
  shiftKey: event.shiftKey,
  isComposing: event.isComposing,
  altGraph: event.getModifierState('AltGraph'),
});

let held: HeldKey[] | null = null;
// Whether a start has been asked for; a hold begun by a press alone waits for it.
let started = false;

function hold(event: KeyboardEvent): void {
  if (!held) return;
  const next = withKey(held, factsOf(event));
  if (!next) return;
  // A held key does nothing else: it neither presses the start button again nor reaches the
  // page's own key handlers.
  event.preventDefault();
  event.stopPropagation();
  held = next;
}

function startHolding(): void {
  if (held) return;
  held = [];
  window.addEventListener('keydown', hold, true);
}

/** The start is asked for: from now on, holds the keys the writer types, until they are taken. */
export function holdKeys(): void {
  started = true;
  startHolding();
}

// The last keys that reached no control of the setup screen, with their time stamps.
const STRAYS_KEPT = 32;
let strays: { key: KeyFacts; at: number }[] = [];

function noteStray(event: KeyboardEvent): void {
  if (held) return;
  const target = event.target;
  const control =
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement ||
    (target instanceof HTMLElement && target.isContentEditable);
  if (control) return;
  strays = [...strays.slice(1 - STRAYS_KEPT), { key: factsOf(event), at: event.timeStamp }];
}

/** While the start button can be pressed, notes the keys that reach no control; returns the stop. */
export function noteKeysBeforePress(): () => void {
  window.addEventListener('keydown', noteStray, true);
  return () => {
    window.removeEventListener('keydown', noteStray, true);
    strays = [];
  };
}

/**
 * The start button is pressed (at the event's `timeStamp`): holds the keys typed from then on,
 * those that already reached the page included. A press that ends without a start (the pointer
 * let go beside the button) drops them, once the click would have come.
 */
export function holdKeysFromPress(press: { timeStamp: number }): void {
  const typedSince = strays.filter((stray) => stray.at >= press.timeStamp);
  strays = [];
  startHolding();
  for (const { key } of typedSince) held = withKey(held ?? [], key) ?? held;
  const ended = () => {
    window.removeEventListener('pointerup', ended, true);
    window.removeEventListener('pointercancel', ended, true);
    setTimeout(() => {
      if (!started) takeHeldKeys();
    }, 0);
  };
  window.addEventListener('pointerup', ended, true);
  window.addEventListener('pointercancel', ended, true);
}

/** Stops holding keys and hands over those held so far (none when nothing was holding them). */
export function takeHeldKeys(): HeldKey[] {
  const taken = held ?? [];
  held = null;
  started = false;
  window.removeEventListener('keydown', hold, true);
  return taken;
}
