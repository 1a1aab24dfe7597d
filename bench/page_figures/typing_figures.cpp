// Writing in a growing document. A keystroke through the page's whole update path (the editor's
// transaction, the update handler, the statistics, the redraw) beside the bare editor's
// transaction on the same document with nothing listening: its own time, and the web process's
// main-thread CPU over the round (which also holds the paint between keystrokes). Each key is
// sent from a key event, as a writer's is, so the page's redraw runs within the keystroke
// rather than in a later task, and no wait for the page's task queue sits inside either figure.
// Then the autosave's own step (the document's HTML and its write) beside one plain write of the
// same bytes through the same file service.
#include <cstdio>

#include "figures.h"
#include "processes.h"
#include "series.h"

namespace qs::bench {

namespace {

constexpr int kKeysPerRound = 40;

void fill(Page& page, int words) {
  page.run(R"(
    const editor = one('.ProseMirror').editor;
    const paragraph = '<p>' + Array.from({ length: 100 }, (_, i) => 'word' + (i % 37)).join(' ') + '</p>';
    editor.commands.setContent(paragraph.repeat()" + std::to_string(words / 100) + R"());
    editor.commands.focus('end');
    await until(() => one('.miniBarVal').textContent.startsWith(')" + std::to_string(words) + R"( /'), 60000, 'the word count');
    if (!window.__keys) {
      window.__keys = document.createElement('span');
      document.body.append(window.__keys);
      window.__keys.addEventListener('keydown', (event) => editor.view.dispatch(editor.state.tr.insertText(event.key)));
    }
    await frames(2);
    return true;)");
}

// Milliseconds of the keystroke itself, per key; `bare` lets nothing listen to the editor.
double key_round(Page& page, bool bare, const char* key = "a") {
  return page
      .run(std::string("const bare = ") + (bare ? "true" : "false") + ", n = " + std::to_string(kKeysPerRound) +
           ", key = '" + key + R"(';
        const editor = one('.ProseMirror').editor;
        const listening = editor.callbacks;
        if (bare) editor.callbacks = {};
        let busy = 0;
        try {
          for (let i = 0; i < n; i++) {
            const t0 = performance.now();
            window.__keys.dispatchEvent(new KeyboardEvent('keydown', { key }));
            // A redraw queued for a key event runs in a microtask of its own.
            await null;
            await null;
            busy += performance.now() - t0;
            await frames(1);
          }
        } finally {
          editor.callbacks = listening;
        }
        return busy / n;)")
      .get<double>();
}

struct AutosaveRound {
  double total = 0;
  double bytes = 0;
};

AutosaveRound autosave_round(Page& page) {
  const auto r = page.run(R"(
    const editor = one('.ProseMirror').editor;
    editor.view.dispatch(editor.state.tr.insertText('b'));
    await frames(1);
    requests.length = 0;
    const step = intervals.get(10000);
    if (!step) throw new Error('no autosave timer');
    const t0 = performance.now();
    step();
    const isAutosave = (q) => q.path.startsWith('quillstreak/autosave_') && q.command.endsWith('write_text_file');
    await until(() => requests.some((q) => isAutosave(q) && q.done), 60000, 'the autosave write');
    const q = requests.find(isAutosave);
    window.__autosaved = bodies.get(q.path);
    return { total: q.done - t0, bytes: window.__autosaved.length };)");
  return {r["total"], r["bytes"]};
}

double plain_write(Page& page) {
  return page
      .run(R"(
        const headers = { path: encodeURIComponent('quillstreak/plain.txt'), options: '{"baseDir":14}' };
        const write = () => window.hostBridge.invoke('plugin:fs|write_text_file', window.__autosaved, { headers });
        await write();
        const t0 = performance.now();
        await write();
        return performance.now() - t0;)")
      .get<double>();
}

}  // namespace

void typing_figures(const Setup& setup) {
  const auto home = fresh_home(R"({"gracePeriod": 40, "timeLimit": 120, "wordGoal": 5000})");
  {
    Page product(setup, home);
    product.wait_setup_painted();
    product.run("one('[data-screen=setup] .startBtn').click();"
                "await until(() => document.activeElement === one('.ProseMirror'), 30000, 'the focused editor');"
                "return true;");
    const pid_t web = find_process(product.process().pid(), "WebKitWebProces");
    for (const int words : {1000, 10000, 100000}) {
      fill(product, words);
      key_round(product, false);  // warm-up of both paths
      key_round(product, true);
      Series page_time, bare_time, page_cpu, bare_cpu;
      const auto measured = [&](bool bare, Series& time, Series& cpu) {
        const double before = thread_cpu_ms(web, web);
        time.add(key_round(product, bare));
        cpu.add((thread_cpu_ms(web, web) - before) / kKeysPerRound);
      };
      alternate(setup.pairs, [&] { measured(false, page_time, page_cpu); }, [&] { measured(true, bare_time, bare_cpu); });
      const std::string doc = grouped(words) + "-word document";
      print_beside("keystroke in a " + doc + ", the page's whole update path", page_time, "bare editor transaction",
                   bare_time, "ms", 2);
      print_beside("  main-thread CPU per keystroke, " + doc, page_cpu, "bare editor", bare_cpu, "ms", 2);

      Series autosave, plain;
      double bytes = 0;
      alternate(
          setup.pairs,
          [&] {
            const auto round = autosave_round(product);
            autosave.add(round.total);
            bytes = round.bytes;
          },
          [&] { plain.add(plain_write(product)); });
      print_beside("autosave write, " + doc, autosave, "one plain write of the same " +
                                                           grouped(static_cast<long long>(bytes)) + " bytes",
                   plain, "ms", 1);
    }
  }
  std::filesystem::remove_all(home);
}

}  // namespace qs::bench
