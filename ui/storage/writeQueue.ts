// Serialises writes of one document so that they never overlap and the newest value is the
// one that lands last. While a write runs, only the newest waiting value is kept: values in
// between would be overwritten at once anyway, so they are never written at all.

interface Waiting<T> {
  value: T;
  done: Promise<void>;
  resolve: () => void;
  reject: (error: unknown) => void;
}

/**
 * Returns `submit`: its promise settles with the outcome of the write that carries the
 * submitted value or, when a newer value replaced it before it started, of the write that
 * carries the newer one. Callers that submit while the same value is waiting get the same
 * promise, so one failed write can be reported once.
 */
export function latestWins<T>(write: (value: T) => Promise<void>): (value: T) => Promise<void> {
  let running = false;
  let waiting: Waiting<T> | undefined;

  function start(value: T): Promise<void> {
    running = true;
    const done = (async () => write(value))();
    done.then(next, next);
    return done;
  }

  function next() {
    running = false;
    const queued = waiting;
    waiting = undefined;
    if (queued) start(queued.value).then(queued.resolve, queued.reject);
  }

  return (value: T) => {
    if (!running) return start(value);
    if (waiting) {
      waiting.value = value;
      return waiting.done;
    }
    let resolve!: () => void;
    let reject!: (error: unknown) => void;
    const done = new Promise<void>((res, rej) => { resolve = res; reject = rej; });
    waiting = { value, done, resolve, reject };
    return done;
  };
}
