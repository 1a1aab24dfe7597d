// Saving a session at a growing history: saveSession (from the click on "End session" to the
// written statistics) beside one plain write of the same bytes through the same file service,
// and the summary's history after "End session" beside a plain write and read of those bytes.
// The first save after a start has no list in hand yet and reads the whole file for it; later
// saves of the same run find the file as they left it. Both are measured.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "driver/test_files.h"
#include "figures.h"
#include "series.h"

namespace qs::bench {

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Stored sessions as the page writes them, 1,000 words each, all from today so that the
// history's week holds every one of them.
std::string stored_sessions(int count) {
  std::string text = "<p>";
  for (int w = 0; w < 1000; ++w) text += "word" + std::to_string(w % 97) + (w + 1 < 1000 ? " " : "");
  text += "</p>";
  char created[32];
  const std::time_t an_hour_ago = std::time(nullptr) - 3600;
  std::strftime(created, sizeof created, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&an_hour_ago));
  const ordered_json config = {{"wordGoal", 1000},   {"timeLimit", 25},   {"mode", "pressure"}, {"gracePeriod", 10},
                               {"penaltyStyle", "red"}, {"soundStyle", "none"}, {"sessionTitle", ""},
                               {"theme", "light"},  {"fontFamily", "sans"}, {"fontSize", 18}, {"allowPause", true},
                               {"blockInternet", false}, {"autoSave", true}};
  ordered_json list = ordered_json::array();
  for (int i = 0; i < count; ++i)
    list.push_back({{"id", "2026-01-01_b" + std::to_string(i)}, {"userId", nullptr}, {"createdAt", created},
                    {"config", config}, {"durationSec", 1500}, {"wordCount", 1000}, {"charCount", 6000},
                    {"avgWpm", 40}, {"bestWpm", 55}, {"pauseCount", 0}, {"graceHits", 1},
                    {"paceSamples", ordered_json::array({{{"label", "0\u20135'"}, {"wpm", 40}}})}, {"text", text}});
  return list.dump(2);
}

struct SaveRound {
  double save = 0, shown = 0, read = 0, page = 0, write = 0, stats = 0, bytes = 0;
};

// One session from the setup screen to the summary and back.
SaveRound save_round(Page& page, int history_count) {
  const auto r = page.run(R"(
    requests.length = 0;
    one('[data-screen=setup] .startBtn').click();
    await until(() => document.activeElement === one('.ProseMirror'), 30000, 'the focused editor');
    document.execCommand('insertText', false, 'one more session');
    await until(() => one('.miniBarVal') && one('.miniBarVal').textContent.startsWith('3 /'), 10000, 'the word count');
    const t0 = performance.now();
    one('.endBtn').click();
    const written = (path) => requests.filter((q) => q.command.endsWith('write_text_file') && q.path === path && q.done).at(-1);
    const shown = await until(() => {
      const figures = [...document.querySelectorAll('[data-screen=summary] .historyStatVal')];
      return figures.length === 3 && figures[1].textContent === ')" + std::to_string(history_count) + R"(';
    }, 180000, 'the history with the new session');
    await until(() => written('quillstreak/stats.json'), 60000, 'the statistics write');
    const read = requests.find((q) => q.command.endsWith('read_text_file') && q.path === 'quillstreak/sessions.json');
    const write = written('quillstreak/sessions.json');
    const stats = written('quillstreak/stats.json');
    const figures = {
      save: stats.done - t0, shown: shown - t0, read: read.done - read.sent, page: write.sent - read.done,
      write: write.done - write.sent, stats: stats.done - write.done, bytes: bodies.get('quillstreak/sessions.json').length,
    };
    one('[data-screen=summary] .startWrap .startBtn').click();
    await until(() => one('[data-screen=setup] .startBtn'), 30000, 'the setup screen');
    return figures;)");
  return {r["save"], r["shown"], r["read"], r["page"], r["write"], r["stats"], r["bytes"]};
}

struct PlainRound {
  double write = 0, read = 0;
};

// The same bytes the save wrote, written and read back through the same file service.
PlainRound plain_round(Page& page) {
  const auto r = page.run(R"(
    const body = bodies.get('quillstreak/sessions.json');
    const headers = { path: encodeURIComponent('quillstreak/plain.json'), options: '{"baseDir":14}' };
    const write = () => window.hostBridge.invoke('plugin:fs|write_text_file', body, { headers });
    const read = () => window.hostBridge.invoke('plugin:fs|read_text_file', { path: 'quillstreak/plain.json', options: { baseDir: 14 } });
    await write();  // the timed write replaces a file, as the save's does
    let t = performance.now();
    await write();
    const wrote = performance.now() - t;
    t = performance.now();
    await read();
    return { write: wrote, read: performance.now() - t };)");
  return {r["write"], r["read"]};
}

struct SaveSeries {
  Series save, shown, read, page, write, stats, plain_write, plain_both;
  double bytes = 0;
  void add(const SaveRound& r) {
    save.add(r.save), shown.add(r.shown), read.add(r.read), page.add(r.page), write.add(r.write), stats.add(r.stats);
    bytes = r.bytes;
  }
  void add(const PlainRound& r) { plain_write.add(r.write), plain_both.add(r.write + r.read); }
};

void print(const std::string& what, const SaveSeries& s) {
  print_beside("saveSession, " + what, s.save, "one plain write of the same " + grouped(static_cast<long long>(s.bytes)) +
                                                   " bytes",
               s.plain_write, "ms");
  std::printf("  where the save's time goes (medians): reading sessions.json %.0f ms, the page's own work %.0f ms, "
              "writing it %.0f ms, the statistics %.0f ms\n",
              s.read.median(), s.page.median(), s.write.median(), s.stats.median());
  print_beside("  summary history shown after \"End session\", " + what, s.shown, "a plain write and read of those bytes",
               s.plain_both, "ms");
}

}  // namespace

void save_figures(const Setup& setup) {
  const std::string settings = R"({"gracePeriod": 40, "timeLimit": 120})";
  for (const int stored : {10, 100, 1000, 5000}) {
    const fs::path home = fresh_home(settings);
    testing::write_text(page_data(home) / "sessions.json", stored_sessions(stored));
    int history = stored;
    const std::string sessions = grouped(stored) + " stored sessions of 1,000 words";

    SaveSeries first;
    std::unique_ptr<Page> product;
    const auto first_save = [&](SaveSeries* into) {
      product.reset();
      product = std::make_unique<Page>(setup, home);
      product->wait_setup_painted();
      const auto round = save_round(*product, ++history);
      if (into) into->add(round);
    };
    first_save(nullptr);  // the home's first start makes the web view's own stores
    alternate(setup.pairs, [&] { first_save(&first); }, [&] { first.add(plain_round(*product)); });
    print(sessions + ", the first save after a start", first);

    SaveSeries later;
    alternate(setup.pairs, [&] { later.add(save_round(*product, ++history)); }, [&] { later.add(plain_round(*product)); });
    print(sessions + ", a later save of the same run", later);
    product.reset();
    fs::remove_all(home);
  }
}

}  // namespace qs::bench
