// The one place that decides what an untitled session is called: the summary shows this
// name and the exports write it, so the two can never disagree.

export const UNTITLED_SESSION = 'Untitled session';

/** Blank titles are kept as typed: only the empty title counts as "no title". */
export function titleOrUntitled(sessionTitle: unknown): string {
  return typeof sessionTitle === 'string' && sessionTitle !== '' ? sessionTitle : UNTITLED_SESSION;
}
