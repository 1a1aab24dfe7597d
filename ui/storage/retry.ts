// One retry for everything the page could not store yet: ended sessions, the settings, the
// totals. A store left with something unwritten asks for a retry; the retry then runs every
// store that still has something waiting: after a pause that grows with each failure, whenever
// the window comes back into use (a writer who has just made room on the disk, or given a file
// back its rights, returns to the window), and at the next start, where each store takes along
// what an earlier run left.

export interface RetryTask {
  /** Whether this store still has something to write. */
  waiting: () => boolean;
  /** One more try; its outcome is the store's own business (it asks again when it failed). */
  attempt: () => Promise<unknown>;
}

const FIRST_RETRY_MS = 5_000;
const LAST_RETRY_MS = 60_000;

const tasks = new Set<RetryTask>();
let timer: ReturnType<typeof setTimeout> | undefined;
let delay = FIRST_RETRY_MS;
let watching = false;

export function addRetryTask(task: RetryTask): void {
  tasks.add(task);
}

function cancelTimer(): void {
  if (timer !== undefined) clearTimeout(timer);
  timer = undefined;
}

function attemptWaiting(): Promise<void> {
  const attempts = [...tasks].filter((task) => task.waiting()).map((task) => task.attempt().catch(() => undefined));
  return Promise.all(attempts).then(() => undefined);
}

/** Something could not be written: try again after the pause, unless a try is already due. */
export function retryLater(): void {
  if (timer !== undefined) return;
  timer = setTimeout(() => {
    timer = undefined;
    void attemptWaiting();
  }, delay);
  delay = Math.min(delay * 2, LAST_RETRY_MS);
}

/** A store has written what it had: once no store waits, the next failure starts with a short pause. */
export function retrySettled(): void {
  if ([...tasks].some((task) => task.waiting())) return;
  cancelTimer();
  delay = FIRST_RETRY_MS;
}

/** Tries every waiting store at once; settles when each try has. */
export function retryNow(): Promise<void> {
  cancelTimer();
  return attemptWaiting();
}

function onFocus(): void {
  void retryNow();
}

function onVisibility(): void {
  if (document.visibilityState === 'visible') void retryNow();
}

/** From now on, the window's return into use is a moment to try again. Installs itself once. */
export function retryWhenWindowReturns(): void {
  if (watching || typeof window === 'undefined') return;
  watching = true;
  window.addEventListener('focus', onFocus);
  document.addEventListener('visibilitychange', onVisibility);
}

/** For tests: no retry due and none watched for (the stores' tasks stay, as their modules do). */
export function forgetRetries(): void {
  cancelTimer();
  delay = FIRST_RETRY_MS;
  if (!watching) return;
  watching = false;
  window.removeEventListener('focus', onFocus);
  document.removeEventListener('visibilitychange', onVisibility);
}
