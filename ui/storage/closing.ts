// The host asks the page before it closes the window, and waits (two seconds at most) for what
// the page hands it: each last step a screen or store registered here (the autosave's final
// write, a settings write held back, a session save on its way), then every file write still
// running or queued. In a plain browser the event never comes.
import { allWritesSettled } from './writeQueue';

export const CLOSING_EVENT = 'quillstreak:closing';

export interface ClosingDetail {
  waitUntil: (work: Promise<unknown>) => void;
}

type LastStep = () => Promise<unknown> | void;

const lastSteps = new Set<LastStep>();
let listening = false;

/** Runs `step` when the window is about to close; returns the removal. */
export function beforeClosing(step: LastStep): () => void {
  if (!listening && typeof window !== 'undefined') {
    listening = true;
    window.addEventListener(CLOSING_EVENT, onClosing);
  }
  lastSteps.add(step);
  return () => lastSteps.delete(step);
}

async function finish(started: Promise<unknown>[]): Promise<void> {
  await Promise.allSettled(started);
  // The steps' own writes are queued by now; so is anything they set off.
  await allWritesSettled();
}

function onClosing(event: Event): void {
  const waitUntil = (event as CustomEvent<Partial<ClosingDetail> | null>).detail?.waitUntil;
  // Every step starts here, inside the listener: the host reads what it must wait for as soon
  // as the event has been dispatched.
  const started: Promise<unknown>[] = [];
  for (const step of lastSteps) {
    try {
      started.push(Promise.resolve(step()));
    } catch (error) {
      started.push(Promise.reject(error));
    }
  }
  const done = finish(started);
  if (typeof waitUntil === 'function') waitUntil(done);
}

/** For tests: a page that has gone (a new one is loaded in its place). */
export function forgetClosing(): void {
  if (listening) window.removeEventListener(CLOSING_EVENT, onClosing);
  listening = false;
  lastSteps.clear();
}
