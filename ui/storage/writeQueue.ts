// The one write serialiser of the page. Writes of one stored path never overlap, and the
// newest value is the one that lands last: while a write of a path runs, only the newest
// waiting write of that path is kept. Writes in between would be overwritten at once anyway,
// so they never run; their callers share the outcome of the write that replaced them.

interface Waiting {
  write: () => Promise<unknown>;
  done: Promise<unknown>;
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

interface Lane {
  running: Promise<unknown>;
  waiting: Waiting | undefined;
}

const lanes = new Map<string, Lane>();

function run(path: string, lane: Lane, write: () => Promise<unknown>): Promise<unknown> {
  const done = (async () => write())();
  lane.running = done;
  const next = () => {
    const queued = lane.waiting;
    lane.waiting = undefined;
    if (queued) run(path, lane, queued.write).then(queued.resolve, queued.reject);
    else lanes.delete(path);
  };
  done.then(next, next);
  return done;
}

/**
 * Runs `write` for `path` once no other write of that path is running. Settles with the
 * outcome of this write or, when a newer write of the same path replaced it before it
 * started, with the outcome of that newer one.
 */
export function writeLatest<T>(path: string, write: () => Promise<T>): Promise<T> {
  const lane = lanes.get(path);
  if (!lane) {
    const fresh: Lane = { running: Promise.resolve(), waiting: undefined };
    lanes.set(path, fresh);
    return run(path, fresh, write) as Promise<T>;
  }
  if (lane.waiting) {
    lane.waiting.write = write;
    return lane.waiting.done as Promise<T>;
  }
  let resolve!: (value: unknown) => void;
  let reject!: (error: unknown) => void;
  const done = new Promise<unknown>((res, rej) => { resolve = res; reject = rej; });
  lane.waiting = { write, done, resolve, reject };
  return done as Promise<T>;
}

/** Settles once no write of any path runs or waits, writes queued meanwhile included; never rejects. */
export async function allWritesSettled(): Promise<void> {
  while (lanes.size > 0) {
    await Promise.allSettled([...lanes.values()].map((lane) => lane.waiting?.done ?? lane.running));
  }
}
