// A session ended over a hand-edited sessions.json nested deep (20 KB nested 10,000 deep, and
// 200 KB nested 100,000 deep) beside the same session ended over a list of two records, in
// alternating rounds. Each round starts the product in a home of its own, copied from one whose
// web view has started once (so that no round makes the web view's stores, and none inherits
// what an earlier round left in local storage), so every save reads its list from the file.
// Measured: "End session" to the written statistics, to the summary's history with the new
// session, and the longest time the page's main thread answered nothing in between (a chain of
// zero-delay timers, timed from one to the next; the switch to the summary is in it on both sides).
#include <ctime>
#include <filesystem>

#include "driver/test_files.h"
#include "figures.h"
#include "series.h"

namespace qs::bench {

namespace {

namespace fs = std::filesystem;

std::string two_records() {
  char created[32];
  const std::time_t an_hour_ago = std::time(nullptr) - 3600;
  std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&an_hour_ago));
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (int i = 0; i < 2; ++i)
    list.push_back({{"id", "2026-01-01_d" + std::to_string(i)}, {"userId", nullptr}, {"createdAt", created},
                    {"wordCount", 300}, {"text", "<p>an earlier session</p>"}});
  return list.dump(2);
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Round {
  double save = 0, shown = 0, pause = 0;
};

// One session from the setup screen to the summary in the product started in `home`.
Round end_session_in(const Setup& setup, const fs::path& home, int history_count) {
  Page product(setup, home);
  product.wait_setup_painted();
  const auto r = product.run(R"(
    requests.length = 0;
    one('[data-screen=setup] .startBtn').click();
    await until(() => document.activeElement === one('.ProseMirror'), 30000, 'the focused editor');
    document.execCommand('insertText', false, 'one more session');
    await until(() => one('.miniBarVal') && one('.miniBarVal').textContent.startsWith('3 /'), 10000, 'the word count');
    let beating = true;
    let longest = 0;
    let last = performance.now();
    const beat = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (beating) setTimeout(beat, 0);
    };
    setTimeout(beat, 0);
    const t0 = performance.now();
    one('.endBtn').click();
    const shown = await until(() => {
      const figures = [...document.querySelectorAll('[data-screen=summary] .historyStatVal')];
      return figures.length === 3 && figures[1].textContent === ')" + std::to_string(history_count) + R"(';
    }, 180000, 'the history with the new session');
    const written = (path) => requests.filter((q) => q.command.endsWith('write_text_file') && q.path === path && q.done).at(-1);
    await until(() => written('quillstreak/stats.json'), 60000, 'the statistics write');
    beating = false;
    return { save: written('quillstreak/stats.json').done - t0, shown: shown - t0, pause: longest };)");
  return {r["save"], r["shown"], r["pause"]};
}

// A home whose web view has made its stores once, to copy for each round.
fs::path started_home(const Setup& setup) {
  const fs::path home = fresh_home(R"({"gracePeriod": 40, "timeLimit": 120})");
  Page(setup, home).wait_setup_painted();
  return home;
}

// One session over `list`, in a copy of `started`.
Round end_session(const Setup& setup, const fs::path& started, const std::string& list, int history_count) {
  const fs::path home = testing::make_temp_dir("quillstreak-bench");
  // Files and folders only: the web view leaves sockets there too.
  for (const auto& entry : fs::recursive_directory_iterator(started)) {
    const fs::path to = home / fs::relative(entry.path(), started);
    if (entry.is_directory()) fs::create_directories(to);
    else if (entry.is_regular_file()) fs::copy_file(entry.path(), to, fs::copy_options::overwrite_existing);
  }
  testing::write_text(page_data(home) / "sessions.json", list);
  const Round round = end_session_in(setup, home, history_count);
  fs::remove_all(home);
  return round;
}

struct Side {
  Series save, shown, pause;
  void add(const Round& r) { save.add(r.save), shown.add(r.shown), pause.add(r.pause); }
};

}  // namespace

void deep_list_figures(const Setup& setup) {
  const fs::path started = started_home(setup);
  const std::string baseline = two_records();
  struct Case {
    const char* name;
    std::size_t depth;
  };
  for (const Case& deep : {Case{"a 20 KB sessions.json nested 10,000 deep", 10000},
                           Case{"a 200 KB sessions.json nested 100,000 deep", 100000}}) {
    const std::string list = nested(deep.depth);
    Side ours, base;
    // The history counts the new session only: an entry too deep to use is no session.
    alternate(setup.pairs, [&] { ours.add(end_session(setup, started, list, 1)); },
              [&] { base.add(end_session(setup, started, baseline, 3)); });
    print_beside(std::string("session ended and stored over ") + deep.name, ours.save, "over a list of 2 records",
                 base.save, "ms");
    print_beside("  summary history shown", ours.shown, "over 2 records", base.shown, "ms");
    print_beside("  longest the page went unanswering meanwhile", ours.pause, "over 2 records", base.pause, "ms");
  }
  fs::remove_all(started);
}

}  // namespace qs::bench
