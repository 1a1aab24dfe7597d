// Stands in for the page's own "quillstreak:closing" listener until the page has one: at the
// event, the autosave steps that the page runs every ten seconds run once more, and the close
// waits for the page's requests to the host until none has been under way for a moment (the
// step starts its write after loading the file service, not at once).
(() => {
  const AUTOSAVE_INTERVAL_MS = 10000;
  const steps = new Map();
  const setInterval0 = window.setInterval.bind(window);
  const clearInterval0 = window.clearInterval.bind(window);
  window.setInterval = (step, ms, ...rest) => {
    const id = setInterval0(step, ms, ...rest);
    if (ms === AUTOSAVE_INTERVAL_MS) steps.set(id, step);
    return id;
  };
  window.clearInterval = (id) => {
    steps.delete(id);
    clearInterval0(id);
  };
  const pending = new Set();
  const fetch0 = window.fetch.bind(window);
  window.fetch = (resource, init) => {
    const answer = fetch0(resource, init);
    if (String(resource).startsWith('quillstreak-ipc:')) {
      pending.add(answer);
      answer.catch(() => {}).finally(() => pending.delete(answer));
    }
    return answer;
  };
  const quiet = async () => {
    for (let calm = 0; calm < 3; ) {
      await new Promise((resolve) => setTimeout(resolve, 30));
      if (pending.size === 0) {
        calm += 1;
      } else {
        calm = 0;
        await Promise.allSettled([...pending]);
      }
    }
  };
  window.addEventListener('quillstreak:closing', (event) => {
    for (const step of steps.values()) step();
    event.detail.waitUntil(quiet());
  });
})();
