// The host killed at random moments while the page saves an ended session and while it rewrites
// its settings (its helper processes go right after it, so that no page of an earlier trial
// runs on beside the next one): after every kill each file is whole (old or new content, never torn), no session
// that was stored before is missing, and the settings the page does not touch are still the
// writer's own (never the defaults a write before the stored settings were read would bring).
// And where the folder takes no new file but its files are writable, every stored file keeps
// its content whole through every kill, and no session is ever shown as saved.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include "driver/machine_speed.h"
#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;


// Starts, in the page, sessions that end one after another (each end starts a save, and counts
// in window.sessionsEnded) while a word-goal preset is clicked at every frame the setup screen
// shows (each click rewrites the settings); answers once the first session has begun. Each step
// waits for the page's own change, however long a loaded machine takes, and no faster loop than
// the page's frames runs beside it.
const char* kBusyPage = R"(
  const one = (s) => document.querySelector(s);
  const all = (s) => [...document.querySelectorAll(s)];
  const until = (test) => new Promise((resolve) => {
    if (test()) return resolve();
    const observer = new MutationObserver(() => { if (test()) { observer.disconnect(); resolve(); } });
    observer.observe(document, { childList: true, subtree: true });
  });
  const frame = () => new Promise((r) => requestAnimationFrame(r));
  (async () => {
    for (let i = 0; ; i++) {
      const presets = all('.goalHalf .preset');
      if (presets.length) presets[i % presets.length].click();
      await frame();
    }
  })();
  const started = (async () => {
    await until(() => one('[data-screen=setup] .startBtn'));
    one('[data-screen=setup] .startBtn').click();
  })();
  window.sessionsEnded = 0;
  window.shownSaved = 0;
  (async () => {
    await started;
    for (;;) {
      await until(() => one('.ProseMirror'));
      one('.ProseMirror').focus();
      document.execCommand('insertText', false, 'a session that is being saved when the lights go out ');
      await until(() => one('.endBtn'));
      one('.endBtn').click();
      window.sessionsEnded += 1;
      const newSession = () => all('.startBtn').find((b) => b.textContent === 'Start new session');
      await until(newSession);
      // A save that fails says so once its attempt is over; until then the session is on its way.
      if (window.saveMayFail) await Promise.race([until(() => one('.unsavedNote')), new Promise((r) => setTimeout(r, 10000))]);
      if (!one('.unsavedNote')) window.shownSaved += 1;
      newSession().click();
      await until(() => one('[data-screen=setup] .startBtn'));
      one('[data-screen=setup] .startBtn').click();
    }
  })();
  await started;
  return true;
)";

std::set<std::string> ids_in(const json& list) {
  std::set<std::string> ids;
  for (const auto& record : list) ids.insert(record.at("id").get<std::string>());
  return ids;
}

struct Tally {
  int torn = 0, lost = 0, saved = 0, settings_written = 0, settings_lost = 0;
  int changed = 0, shown_saved = 0;  // where the folder takes no new file
  std::string broken;  // why a lane could not go on, if it could not
};

// How the writer keeps the data folder: as the program makes it, or (mode 555) taking no new
// file while its files stay writable, with the product run as a user of its own, since root
// writes whatever a folder's mode says.
struct Layout {
  bool folder_takes_no_new_file = false;
  std::optional<uid_t> user;
};

// The writer's choices; the busy page changes only the goal card's two members.
const json kStoredSettings = {{"wordGoal", 750},      {"timeLimit", 45},      {"mode", "pressure"},
                              {"gracePeriod", 17},    {"penaltyStyle", "glitch"}, {"soundStyle", "none"},
                              {"theme", "forest"},    {"fontFamily", "mono"}, {"fontSize", 21},
                              {"allowPause", true},   {"blockInternet", false}, {"autoSave", true}};

bool settings_kept(const json& settings) {
  if (!settings.is_object() || settings.size() != 12) return false;
  for (const auto& [member, value] : kStoredSettings.items())
    if (member != "wordGoal" && member != "timeLimit" && settings.value(member, json()) != value) return false;
  return true;
}

// One lane: its own home and list, killed `trials` times in a row.
Tally run_lane(const fs::path& root, int trials, unsigned seed, const Layout& layout = {}) {
  const fs::path data = root / "home/.local/share/com.vorn.quillstreak/quillstreak";
  fs::create_directories(data);
  // A list big enough that writing it takes a while: 40 sessions of 1,000 words.
  json list = json::array();
  std::string text = "<p>";
  for (int w = 0; w < 1000; ++w) text += "word" + std::to_string(w) + " ";
  text += "</p>";
  for (int i = 0; i < 40; ++i)
    list.push_back({{"id", "2026-01-01_k" + std::to_string(i)}, {"userId", nullptr},
                    {"createdAt", "2026-01-01T08:00:00.000Z"}, {"wordCount", 1000}, {"text", text}});
  std::ofstream(data / "sessions.json") << list.dump(2);
  std::ofstream(data / "settings.json") << kStoredSettings.dump(2);
  if (layout.folder_takes_no_new_file)
    std::ofstream(data / "stats.json") << json{{"totalSessions", 40}, {"totalWords", 40000}, {"currentStreak", 0},
                                               {"longestStreak", 4}, {"lastSessionDate", "2026-01-01"}}
                                              .dump(2);
  auto settings_time = fs::last_write_time(data / "settings.json");
  std::map<std::string, std::string> stored;
  for (const auto& entry : fs::directory_iterator(data)) stored[entry.path().filename()] = read_text(entry.path());
  if (layout.user) {
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    for (const auto& entry : fs::recursive_directory_iterator(root / "home"))
      if (::chown(entry.path().c_str(), *layout.user, *layout.user) != 0) return {.broken = "cannot hand the home over"};
    if (::chown((root / "home").c_str(), *layout.user, *layout.user) != 0) return {.broken = "cannot hand the home over"};
  }
  if (layout.folder_takes_no_new_file)
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  std::mt19937 random(seed);
  Tally tally;
  std::set<std::string> known = ids_in(list);
  for (int trial = 0; trial < trials; ++trial) {
    ProductProcess product({{}, root / "home", {}, {}, {}}, layout.user);
    try {
      product.wait_until_ready();
      if (layout.folder_takes_no_new_file) product.eval("window.saveMayFail = true; return true;");
      product.eval(kBusyPage);
    } catch (const std::exception& error) {
      tally.broken = "trial " + std::to_string(trial) + ": " + error.what();
      return tally;
    }
    // The kill falls somewhere around the start of the first, second, third or fourth save (or,
    // before any, among the settings writes alone): counted by the page's own progress, so that
    // a slow machine takes longer to reach it but no trial waits longer than its work.
    const int ended = std::uniform_int_distribution<int>(0, 3)(random);
    product.wait_for(kPagePrelude + "return window.sessionsEnded >= " + std::to_string(ended) + ";",
                     std::chrono::seconds(30));
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)));
    if (layout.folder_takes_no_new_file) {
      try {
        tally.shown_saved += product.eval("return window.shownSaved;", std::chrono::seconds(1)).get<int>();
      } catch (const std::exception&) {
        // A page too busy to answer at once: the kill falls all the same, and the next trial looks again.
      }
    }
    product.kill_now();
    if (layout.folder_takes_no_new_file) {
      // Nothing can be replaced in such a folder; a file that changed was written in place.
      for (const auto& [name, content] : stored) tally.changed += read_text(data / name) == content ? 0 : 1;
      continue;
    }

    const auto sessions = json::parse(read_text(data / "sessions.json"), nullptr, false);
    if (sessions.is_discarded() || !sessions.is_array()) {
      ++tally.torn;
      continue;
    }
    const auto now = ids_in(sessions);
    for (const auto& id : known) tally.lost += now.count(id) ? 0 : 1;
    tally.saved += static_cast<int>(now.size() - std::min(now.size(), known.size()));
    known.insert(now.begin(), now.end());
    if (fs::exists(data / "stats.json") && json::parse(read_text(data / "stats.json"), nullptr, false).is_discarded())
      ++tally.torn;
    const std::string settings_now = fs::exists(data / "settings.json") ? read_text(data / "settings.json") : "";
    const auto settings = json::parse(settings_now, nullptr, false);
    if (settings_now.empty()) {
      ++tally.settings_lost;
    } else if (settings.is_discarded()) {
      ++tally.torn;
    } else if (!settings_kept(settings)) {
      ++tally.settings_lost;
    }
    std::error_code ec;
    const auto written_at = fs::last_write_time(data / "settings.json", ec);
    if (!ec && written_at != settings_time) ++tally.settings_written;
    if (!ec) settings_time = written_at;
  }
  return tally;
}

TEST(KillTest, NoTornOrLostFileOverTwoHundredKills) {
  const int trials = std::getenv("QS_KILL_TRIALS") ? std::atoi(std::getenv("QS_KILL_TRIALS")) : 200;
  const fs::path root = make_temp_dir("quillstreak-kill");
  // Two lanes side by side: most of a trial is waiting for the product to start.
  constexpr int kLanes = 2;
  std::vector<Tally> tallies(kLanes);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane)
    lanes.emplace_back([&, lane] {
      tallies[lane] = run_lane(root / ("lane" + std::to_string(lane)), trials / kLanes + (lane < trials % kLanes),
                               1216u + static_cast<unsigned>(lane));
    });
  for (auto& t : lanes) t.join();
  Tally total;
  for (const auto& t : tallies) {
    total.torn += t.torn;
    total.lost += t.lost;
    total.saved += t.saved;
    total.settings_written += t.settings_written;
    total.settings_lost += t.settings_lost;
    EXPECT_EQ(t.broken, "");
  }
  std::printf("page kill test: %d trials, %d torn files, %d stored sessions lost, %d sessions saved before a kill, "
              "%d trials had rewritten the settings file, %d lost the writer's settings\n",
              trials, total.torn, total.lost, total.saved, total.settings_written, total.settings_lost);
  EXPECT_EQ(total.torn, 0);
  EXPECT_EQ(total.lost, 0);
  EXPECT_EQ(total.settings_lost, 0);
  EXPECT_GT(total.saved, 0) << "no save ever finished before its kill: the test proves nothing";
  EXPECT_GT(total.settings_written, 0);
  fs::remove_all(root);
}

// Every write fails there (a temporary cannot be made beside the file), so the page keeps every
// session as not saved yet; what must never happen is a file cut to nothing by a rewrite in
// place that the kill interrupted.
TEST(KillTest, AFolderThatTakesNoNewFileKeepsEveryStoredFileWholeOverAHundredKills) {
  const int trials = std::getenv("QS_KILL_TRIALS") ? std::atoi(std::getenv("QS_KILL_TRIALS")) / 2 : 100;
  Layout layout{true, std::nullopt};
  if (::geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "there is no user 'nobody' to run the product as";
    layout.user = nobody->pw_uid;
  }
  const fs::path root = make_temp_dir("quillstreak-kill-folder");
  fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);  // for the product's own user
  constexpr int kLanes = 2;
  std::vector<Tally> tallies(kLanes);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane)
    lanes.emplace_back([&, lane] {
      tallies[lane] = run_lane(root / ("lane" + std::to_string(lane)), trials / kLanes + (lane < trials % kLanes),
                               2612u + static_cast<unsigned>(lane), layout);
    });
  for (auto& t : lanes) t.join();
  Tally total;
  for (const auto& t : tallies) {
    total.changed += t.changed;
    total.shown_saved += t.shown_saved;
    EXPECT_EQ(t.broken, "");
  }
  std::printf("page kill test, folder taking no new file: %d trials, %d stored files changed, %d sessions shown as "
              "saved\n",
              trials, total.changed, total.shown_saved);
  EXPECT_EQ(total.changed, 0);
  EXPECT_EQ(total.shown_saved, 0);
  for (int lane = 0; lane < kLanes; ++lane)
    fs::permissions(root / ("lane" + std::to_string(lane)) / "home/.local/share/com.vorn.quillstreak/quillstreak",
                    fs::perms::owner_all);
  fs::remove_all(root);
}

}  // namespace
}  // namespace qs::testing
