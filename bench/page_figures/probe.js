// The figures' probe, run by the page driver at the start of every page document, before the
// page's own scripts. It marks the moments the figures need (the setup screen's first paint),
// keeps the times of every request the page sends to the host, and gives the figures' scripts
// waits that follow the page's own changes instead of polling it from outside.
(() => {
  const one = (selector) => document.querySelector(selector);
  const frames = (n = 1) =>
    new Promise((resolve) => {
      const next = (left) => (left === 0 ? resolve() : requestAnimationFrame(() => next(left - 1)));
      next(n);
    });

  /**
   * Resolves with the time at which `test` first holds: checked at once, after every change of
   * the document, at every focus change, and every 50 ms for whatever lies outside the elements.
   */
  const until = (test, ms = 60000, what = String(test)) =>
    new Promise((resolve, reject) => {
      let settled = false;
      const finish = (outcome) => {
        settled = true;
        observer.disconnect();
        clearInterval(timer);
        clearTimeout(limit);
        document.removeEventListener('focusin', check, true);
        outcome();
      };
      const check = () => {
        if (settled) return;
        let held = false;
        try {
          held = Boolean(test());
        } catch {
          held = false;
        }
        if (held) {
          const at = performance.now();
          finish(() => resolve(at));
        }
      };
      const observer = new MutationObserver(check);
      observer.observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
      document.addEventListener('focusin', check, true);
      const timer = setInterval(check, 50);
      const limit = setTimeout(() => finish(() => reject(new Error(`timed out after ${ms} ms waiting for ${what}`))), ms);
      check();
    });

  // The setup screen is painted with the first frame after its start button is in the document:
  // the moment is the first task after that frame.
  const marks = {};
  const watch = new MutationObserver(() => {
    if (!one('[data-screen="setup"] .startBtn')) return;
    watch.disconnect();
    frames(1).then(() =>
      setTimeout(() => {
        marks.setupPainted = performance.timeOrigin + performance.now();
      }, 0),
    );
  });
  watch.observe(document, { childList: true, subtree: true });

  // Every request to the host: its command, the stored path it names, and when it was sent,
  // answered and read. The body of the last write of each path is kept for the plain writes.
  const requests = [];
  const bodies = new Map();
  const pathOf = (init) => {
    const header = init && init.headers && typeof init.headers.get === 'function' ? init.headers.get('path') : null;
    if (header) return decodeURIComponent(header);
    try {
      return typeof init.body === 'string' ? String(JSON.parse(init.body).path ?? '') : '';
    } catch {
      return '';
    }
  };
  const pageFetch = window.fetch.bind(window);
  window.fetch = async (url, init) => {
    const address = String(url);
    if (!address.startsWith('quillstreak-ipc:')) return pageFetch(url, init);
    const entry = {
      command: decodeURIComponent(address.slice(address.lastIndexOf('/') + 1)),
      path: pathOf(init),
      sent: performance.now(),
      answered: 0,
      done: 0,
    };
    requests.push(entry);
    if (entry.command.endsWith('write_text_file') && init && init.body instanceof Uint8Array) bodies.set(entry.path, init.body);
    const response = await pageFetch(url, init);
    entry.answered = performance.now();
    for (const read of ['arrayBuffer', 'json', 'text']) {
      const original = response[read].bind(response);
      response[read] = async () => {
        const value = await original();
        entry.done = performance.now();
        return value;
      };
    }
    return response;
  };

  // The page's repeating timers by period, so a figure can run the autosave's own step at once.
  const intervals = new Map();
  const pageSetInterval = window.setInterval.bind(window);
  window.setInterval = (callback, period, ...rest) => {
    if (typeof callback === 'function') intervals.set(period, callback);
    return pageSetInterval(callback, period, ...rest);
  };

  window.__bench = { one, frames, until, marks, requests, bodies, intervals };
})();
