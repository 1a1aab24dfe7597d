// Faults a user's machine can bring: a settings file edited by hand into any shape, stored files
// that cannot be read for a while, a list too large or too deep to build on, and a disk that
// fills up while the program runs. The program must start, show the setup screen, keep working,
// lose nothing already stored, and store every session that ends.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <set>
#include <thread>

#include "driver/machine_speed.h"
#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string& kPrelude = kPagePrelude;

// The environment a process started with, as NAME=value entries.
std::vector<std::string> environment_of(pid_t pid) {
  const std::string raw = read_text("/proc/" + std::to_string(pid) + "/environ");
  std::vector<std::string> entries;
  for (std::size_t start = 0; start < raw.size();) {
    const std::size_t end = std::min(raw.find('\0', start), raw.size());
    entries.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}
bool has_entry(const std::vector<std::string>& environment, const std::string& prefix) {
  return std::any_of(environment.begin(), environment.end(), [&](const auto& e) { return e.starts_with(prefix); });
}

// A default handler for https links that writes down the environment it was started with.
void install_link_handler(const fs::path& home) {
  const fs::path script = home / "link-handler.sh";
  write_text(script, "#!/bin/sh\nenv > \"$HOME/link-handler.env\"\n");
  fs::permissions(script, fs::perms::owner_all);
  write_text(home / ".local/share/applications/qs-link-handler.desktop",
             "[Desktop Entry]\nType=Application\nName=Link handler\nExec=" + script.string() +
                 " %u\nMimeType=x-scheme-handler/https;\n");
  write_text(home / ".config/mimeapps.list", "[Default Applications]\nx-scheme-handler/https=qs-link-handler.desktop\n");
}

// The stored list as the host's own reader sees it: records by id, or nothing while it is no list.
std::vector<std::string> stored_ids(const fs::path& file) {
  std::vector<std::string> ids;
  std::error_code ec;
  if (!fs::exists(file, ec)) return ids;
  const auto list = json::parse(read_text(file), nullptr, false);
  if (!list.is_array()) return ids;
  for (const auto& record : list) ids.push_back(record.is_object() ? record.value("id", std::string()) : std::string());
  return ids;
}


json record_at(const std::string& id, const std::string& day, int words, const std::string& text = "<p>kept</p>") {
  return {{"id", id}, {"userId", nullptr}, {"createdAt", day + "T10:00:00.000Z"}, {"wordCount", words}, {"text", text}};
}


// Every request the page sends to the host, counted, so that a script can tell when the page's
// own writing has come to rest: none on its way, and none answered for a while.
const char* kCountRequests = R"(
  if (!window.qsRequests) {
    const requests = (window.qsRequests = { open: 0, answered: [], last: performance.now() });
    const pageFetch = window.fetch.bind(window);
    window.fetch = async (url, init) => {
      if (!String(url).startsWith('quillstreak-ipc:')) return pageFetch(url, init);
      const header = init && init.headers && init.headers.get ? init.headers.get('path') : null;
      let path = header ? decodeURIComponent(header) : '';
      try { path ||= JSON.parse(init.body).path ?? ''; } catch {}
      requests.open += 1;
      try {
        return await pageFetch(url, init);
      } finally {
        requests.open -= 1;
        requests.answered.push(path);
        requests.last = performance.now();
      }
    };
  }
  const requests = window.qsRequests;
  const answeredFor = (path) => requests.answered.filter((p) => p === path).length;
  const atRest = () => requests.open === 0 && performance.now() - requests.last > 300 * SLOWNESS;
)";

// One whole use of the page: the setup screen is there, a session starts, takes a few words,
// ends on the summary, and a new session returns to the setup screen. Answers what failed.
const std::string kOneRound = kStartAndWriteTwoWords + R"(
  click('.endBtn');
  if (!(await waitFor(() => !!one('[data-screen=summary]')))) return 'no summary';
  click('.startBtn', 'Start new session');
  if (!(await waitFor(() => !!one('[data-screen=setup]')))) return 'no way back';
  return 'ok';
)";

// Like kOneRound, but stays on the summary: answers 'saved' or 'not saved' by the summary's note
// once the save's first attempt is over (the list was asked for and the page's requests have
// come to rest): the note shows only after an attempt has failed.
const std::string kEndOnSummary = std::string(kCountRequests) + kStartAndWriteTwoWords + R"(
  const asked = answeredFor('quillstreak/sessions.json');
  click('.endBtn');
  if (!(await waitFor(() => !!one('[data-screen=summary] .heroNum')))) return 'no summary';
  await waitFor(() => answeredFor('quillstreak/sessions.json') > asked && atRest(), 60000);
  return one('.unsavedNote') ? 'not saved' : 'saved';
)";

const char* kBackToSetup = R"(
  click('.startBtn', 'Start new session');
  return await waitFor(() => !!one('[data-screen=setup]')) ? 'ok' : 'no way back';
)";

// Where the summary's "Start new session" lies in the window, or null while there is none.
const char* kStartButtonPlace = R"(
  const button = byText('[data-screen=summary] .startBtn', 'Start new session');
  if (!button) return null;
  const { left, top } = button.getBoundingClientRect();
  return [left, top];
)";

// Whether the page is drawn in a theme (the setup screen there, and the theme applied).
const char* kShowsTheme = R"(
  const shows = (theme) => !!document.querySelector('[data-screen=setup] .startBtn') &&
    document.documentElement.dataset.theme === theme && document.querySelector('.shellRoot').dataset.theme === theme;
)";

TEST(Faults, HandEditedSettingsOfEveryShapeStillStartAndWork) {
  const fs::path root = make_temp_dir("quillstreak-settings");
  const fs::path settings = root / "home/.local/share/com.vorn.quillstreak/quillstreak/settings.json";
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();

  const std::vector<std::string> members = {"wordGoal", "timeLimit", "mode",    "gracePeriod", "penaltyStyle",
                                            "soundStyle", "theme",   "fontFamily", "fontSize", "allowPause",
                                            "blockInternet", "autoSave"};
  const std::vector<json> shapes = {nullptr, true, false, 0, -7, 1e9, 2.5, "", "yes", json::array({1, 2}),
                                    json::object({{"a", 1}})};
  std::vector<std::string> files;
  for (const auto& member : members)
    for (const auto& shape : shapes) files.push_back(json{{member, shape}}.dump());
  files.push_back(R"({"theme":"blue","fontFamily":"comic","wordGoal":99999,"timeLimit":0,"gracePeriod":0,"fontSize":400})");
  files.push_back(R"({"wordGoal":-50,"timeLimit":-1,"gracePeriod":-3,"fontSize":-10,"mode":"turbo","penaltyStyle":"x"})");
  files.push_back("[1,2,3]");
  files.push_back("\"text\"");
  files.push_back("42");
  files.push_back("{\"theme\": \"dark\"");  // not JSON at all
  // Nested 100,000 deep, as a member and as the whole file: more than the page's serialiser takes.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  files.push_back("{\"theme\": \"dark\", \"junk\": " + deep + ", \"fontSize\": 20}");
  files.push_back(deep);

  for (const auto& file : files) {
    write_text(settings, file);
    // A fresh page load reads the file again, as a restart would.
    product.eval("window.beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
    ASSERT_TRUE(product.wait_for("return window.beforeReload === undefined && document.readyState === 'complete' && "
                                 "!!window.hostBridge;"));
    const json outcome = product.eval(kPrelude + std::string(kOneRound), std::chrono::seconds(60));
    EXPECT_EQ(outcome, "ok") << "settings file: " << file.substr(0, 200);
  }
  // Whatever the settings held, every session that ended is stored (a save cut short by the
  // reload goes out with the next start).
  const fs::path sessions = settings.parent_path() / "sessions.json";
  EXPECT_TRUE(eventually([&] { return stored_ids(sessions).size() >= files.size(); }, std::chrono::seconds(30)))
      << stored_ids(sessions).size() << " of " << files.size() << " sessions stored";
  EXPECT_EQ(stored_ids(sessions).size(), files.size());
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

// A small disk of its own as the home folder; filled up while the program runs.
TEST(Faults, AFullDiskLosesNothingAlreadyStoredAndDoesNotCrash) {
  const fs::path root = make_temp_dir("quillstreak-disk");
  const fs::path home = root / "home";
  fs::create_directories(home);
  if (mount("tmpfs", home.c_str(), "tmpfs", 0, "size=48m") != 0)
    GTEST_SKIP() << "cannot mount a small disk here: " << std::strerror(errno);
  const fs::path data = home / ".local/share/com.vorn.quillstreak/quillstreak";
  const std::string stored_settings = sepia_settings(750);
  write_text(data / "settings.json", stored_settings);
  json old_sessions = json::array();
  for (int i = 0; i < 3; ++i)
    old_sessions.push_back(record_at("2026-01-0" + std::to_string(i + 1) + "_old" + std::to_string(i),
                                     "2026-01-0" + std::to_string(i + 1), 100 * (i + 1)));
  write_text(data / "sessions.json", old_sessions.dump(2));
  const auto fill_disk = [&] {
    std::ofstream filler(home / "filler", std::ios::binary);
    const std::string block(1 << 20, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
    }
    std::ofstream(home / "filler2", std::ios::binary) << std::string(4096, 'y');
  };
  const auto make_room = [&] {
    fs::remove(home / "filler");
    fs::remove(home / "filler2");
  };
  install_link_handler(home);

  std::size_t ended_while_full = 0;
  {
    ProductProcess product({{}, home, {}, {}, {}});
    product.wait_until_ready();
    ASSERT_TRUE(product.wait_for(kPrelude + std::string("return one('.goalHalf .goalVal').textContent === '750';")));
    // This disk has no room for Mesa's shader cache: the page's process goes without it, while a
    // program the page opens a link with is started as the user would start it.
    const auto pages = product.page_processes();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(has_entry(environment_of(pages[0]), "MESA_SHADER_CACHE_DISABLE=true"));
    EXPECT_EQ(product.eval("return await window.hostBridge.invoke('plugin:opener|open_url', "
                           "{ url: 'https://example.org/' });"),
              nullptr);
    eventually([&] { return read_text(home / "link-handler.env").find("HOME=") != std::string::npos; },
               std::chrono::seconds(20));
    const std::string handler_env = read_text(home / "link-handler.env");
    EXPECT_NE(handler_env.find("HOME="), std::string::npos) << "the link handler did not run";
    EXPECT_EQ(handler_env.find("MESA_SHADER_CACHE_DISABLE"), std::string::npos);

    fill_disk();

    // A settings change and a whole session while nothing can be written: the summary says the
    // session is not saved yet, and nothing stored is touched.
    // The theme's settings write meets the full disk (the file must stay as it was).
    product.eval(kPrelude + kCountRequests +
                 "const asked = answeredFor('quillstreak/settings.json'); click('.themeBtn', 'Dark');"
                 "return await waitFor(() => answeredFor('quillstreak/settings.json') > asked && atRest(), 30000);");
    EXPECT_EQ(product.eval(kPrelude + kEndOnSummary, std::chrono::seconds(60)), "not saved");
    ended_while_full = 1;
    EXPECT_EQ(read_text(data / "settings.json"), stored_settings);
    EXPECT_EQ(json::parse(read_text(data / "sessions.json")), old_sessions);

    const json with_note = product.eval(kPrelude + std::string(kStartButtonPlace));

    // With room again the session goes out by itself, and the note goes with it; the theme
    // chosen meanwhile goes to the file on the same retry.
    make_room();
    EXPECT_TRUE(product.wait_for(kPrelude + std::string("return !one('.unsavedNote');"), std::chrono::seconds(40)));
    EXPECT_EQ(stored_ids(data / "sessions.json").size(), 3 + ended_while_full);
    EXPECT_EQ(product.eval(kPrelude + std::string(kStartButtonPlace)), with_note) << "the note's going moved the button";
    EXPECT_TRUE(eventually([&] { return read_text(data / "settings.json").find("\"theme\": \"dark\"") != std::string::npos; },
                           std::chrono::seconds(20)))
        << read_text(data / "settings.json");
    EXPECT_EQ(product.eval(kPrelude + std::string(kBackToSetup)), "ok");

    product.command({{"cmd", "close"}});
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  }
  {
    // Closed and opened again: the session is on disk, and nothing is waiting any more.
    ProductProcess product({{}, home, {}, {}, {}});
    product.wait_until_ready();
    const auto ids = stored_ids(data / "sessions.json");
    std::printf("full disk: %zu records stored after the disk had room again (3 old, %zu new)\n", ids.size(),
                ids.size() - std::min<std::size_t>(ids.size(), 3));
    ASSERT_EQ(ids.size(), 3 + ended_while_full);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ids[i], old_sessions[i]["id"]);
    EXPECT_EQ(product.eval("return localStorage.getItem('quillstreak/unsaved-sessions.json');"), nullptr);
    EXPECT_TRUE(product.wait_for(std::string(kShowsTheme) + "return shows('dark');")) << "the theme chosen on the full disk is gone";
    product.command({{"cmd", "close"}});
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  }
  umount2(home.c_str(), MNT_DETACH);
  fs::remove_all(root);
}

// Where the cache's disk has room, the page's processes keep Mesa's shader cache.
TEST(Faults, TheShaderCacheStaysOnWhereItsDiskHasRoom) {
  const fs::path root = make_temp_dir("quillstreak-cache");
  if (fs::space(root).available < (std::uintmax_t{2} << 30)) GTEST_SKIP() << "less than 2 GiB free in " << root;
  unsetenv("MESA_SHADER_CACHE_DISABLE");  // a choice of the test's caller would stand
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  const auto pages = product.page_processes();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_FALSE(has_entry(environment_of(pages[0]), "MESA_SHADER_CACHE_DISABLE=t"));
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

// Waits until the process runs a thread of this name.
bool has_thread(pid_t pid, const std::string& name, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
      if (read_text(task.path() / "comm").starts_with(name)) return true;
    if (error) return false;  // the process is gone
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// The page's process dies, once and then over and over, each replacement as soon as it exists:
// the first time the page comes back by itself; in a crash loop the host stops reloading after
// a few deaths and shows its own short message instead, and it never ends itself.
TEST(Faults, APageProcessThatKeepsDyingEndsOnAMessageWhileTheHostStaysUp) {
  const fs::path root = make_temp_dir("quillstreak-page-death");
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  const auto page_uri = [&] { return product.command({{"cmd", "windows"}})["value"][0].value("uri", std::string()); };

  std::set<pid_t> killed;
  const auto kill_page = [&] {
    const auto pages = product.page_processes();
    ASSERT_EQ(pages.size(), 1u);
    killed.insert(pages[0]);
    ::kill(pages[0], SIGKILL);
  };
  kill_page();
  EXPECT_TRUE(product.wait_for(kPrelude + std::string("return !!window.hostBridge && !!one('[data-screen=setup] .startBtn');"),
                               std::chrono::seconds(30)))
      << "the page did not come back after one death";

  kill_page();
  int kills = 2;
  std::string uri;
  const auto deadline = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(60));
  while (std::chrono::steady_clock::now() < deadline && kills < 20) {
    ASSERT_FALSE(product.wait_exit(std::chrono::milliseconds(0))) << "the host ended";
    std::vector<pid_t> fresh;
    for (pid_t pid : product.page_processes())
      if (!killed.contains(pid)) fresh.push_back(pid);
    if (fresh.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    uri = page_uri();
    if (!uri.starts_with("quillstreak://")) break;  // no reload: the message
    // Within a second of its start, but once it has set up its link to the host (its thread
    // of that name runs): the engine itself gives up on a process that dies before it has told
    // the host its pid, whatever the host does.
    for (pid_t pid : fresh)
      ASSERT_TRUE(has_thread(pid, "EventDispatcher", std::chrono::seconds(20))) << "the page's process did not start";
    for (pid_t pid : fresh) {
      killed.insert(pid);
      ::kill(pid, SIGKILL);
    }
    ++kills;
  }
  std::printf("page process killed %d times before the host stopped loading the page again\n", kills);
  EXPECT_LT(kills, 20) << "the host kept reloading";
  EXPECT_FALSE(uri.starts_with("quillstreak://")) << uri;
  EXPECT_TRUE(product.wait_for("return document.body.innerText.includes('stopped working') && "
                               "document.body.innerText.includes('is safe');",
                               std::chrono::seconds(20)))
      << "no message page";
  // Even the message's own process may die: the host stays up and still closes cleanly.
  kill_page();
  EXPECT_FALSE(product.wait_exit(std::chrono::milliseconds(500))) << "the host ended";
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

// Run as a user of its own (root reads every file): sessions.json and stats.json unreadable
// for a while, then readable again. Nothing is written over them while they cannot be read, and
// once they can, every session is stored and the longest streak is kept.
TEST(Faults, StoredFilesUnreadableForAWhileLoseNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the product as another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "there is no user 'nobody' to run the product as";
  const fs::path root = make_temp_dir("quillstreak-unreadable");
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path home = root / "home";
  const fs::path data = home / ".local/share/com.vorn.quillstreak/quillstreak";
  json old_sessions = json::array();
  for (int i = 0; i < 3; ++i) old_sessions.push_back(record_at("2026-02-0" + std::to_string(i + 1) + "_old", "2026-02-0" + std::to_string(i + 1), 50));
  const std::string old_stats = R"({
  "totalSessions": 3,
  "totalWords": 150,
  "currentStreak": 0,
  "longestStreak": 9,
  "lastSessionDate": "2026-02-03"
})";
  write_text(data / "sessions.json", old_sessions.dump(2));
  write_text(data / "stats.json", old_stats);
  for (const auto& entry : fs::recursive_directory_iterator(home)) (void)chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
  (void)chown(home.c_str(), nobody->pw_uid, nobody->pw_gid);
  fs::permissions(data / "sessions.json", fs::perms::none);
  fs::permissions(data / "stats.json", fs::perms::none);

  ProductProcess product({{}, home, {}, {}, {}}, nobody->pw_uid);
  product.wait_until_ready();
  EXPECT_EQ(product.eval(kPrelude + std::string(kEndOnSummary), std::chrono::seconds(60)), "not saved");
  EXPECT_EQ(json::parse(read_text(data / "sessions.json")), old_sessions);
  EXPECT_EQ(read_text(data / "stats.json"), old_stats);
  EXPECT_EQ(product.eval(kPrelude + std::string(kBackToSetup)), "ok");

  fs::permissions(data / "sessions.json", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(data / "stats.json", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(product.eval(kPrelude + std::string(kEndOnSummary), std::chrono::seconds(60)), "saved");
  const auto ids = stored_ids(data / "sessions.json");
  ASSERT_EQ(ids.size(), 5u) << "a session was lost";
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(ids[i], old_sessions[i]["id"]);
  const json stats = json::parse(read_text(data / "stats.json"));
  EXPECT_EQ(stats["totalSessions"], 5);
  EXPECT_EQ(stats["longestStreak"], 9);
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

// A stored list's text up to the end of its last entry: what a list that is built on keeps of its
// bytes.
std::string up_to_last_entry(const std::string& list) {
  std::size_t end = list.find_last_not_of(" \t\r\n");
  end = end == std::string::npos || end == 0 ? 0 : list.find_last_not_of(" \t\r\n", end - 1);
  return end == std::string::npos ? std::string() : list.substr(0, end + 1);
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A valid list of 200 MB, lists nested 10,000 and 100,000 deep (whole, or as one entry among
// records), and a file beyond what the host will read. The next session is stored and nothing
// stored is lost: a list the page cannot read is set aside byte for byte and a new one begun;
// one it can read simply grows, its bytes kept, even where an entry is nested too deep to use
// (the history and totals go without that entry).
TEST(Faults, AListTooLargeOrTooDeepStillTakesTheNextSessionAndLosesNothing) {
  const fs::path root = make_temp_dir("quillstreak-list");
  const fs::path data = root / "home/.local/share/com.vorn.quillstreak/quillstreak";
  const std::string big_text = "<p>" + std::string(1 << 20, 'w') + "</p>";
  std::string large = "[";
  std::size_t large_records = 0;
  for (; large.size() < 200u * 1000 * 1000; ++large_records)
    large += (large_records ? ",\n  " : "\n  ") +
             record_at("2026-03-01_big" + std::to_string(large_records), "2026-03-01", 1, big_text).dump();
  large += "\n]";
  const std::string around = "[\n  " + record_at("2026-03-02_a", "2026-03-02", 20).dump() + ",\n  " + nested(10000) +
                             ",\n  " + record_at("2026-03-03_b", "2026-03-03", 30).dump() + "\n]";
  struct List {
    const char* name;
    std::string text;
    std::size_t entries;  // entries of the stored list, records or not
    std::size_t records;  // of those, the records the totals count
    bool must_go_aside;
    bool keeps_bytes = false;  // built on as it is stored (not written anew in the file form)
    std::uintmax_t sparse_size = 0;  // instead of the text: a file of this size that holds nothing
  };
  std::vector<List> lists;
  // Its records one to a line: a hand-made layout, written anew in the file form.
  lists.push_back({"200 MB", std::move(large), large_records, large_records, false});
  lists.push_back({"20 KB nested 10,000 deep", nested(10000), 1, 0, false, true});
  lists.push_back({"200 KB nested 100,000 deep", nested(100000), 1, 0, false, true});
  lists.push_back({"two records around an entry nested 10,000 deep", around, 3, 2, false, true});
  lists.push_back({"beyond the host's read limit", "", 0, 0, true, false, std::uintmax_t{300} << 20});
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  for (const auto& list : lists) {
    fs::remove_all(data);
    write_text(data / "sessions.json", list.text);
    if (list.sparse_size) fs::resize_file(data / "sessions.json", list.sparse_size);
    struct stat before {};
    ::stat((data / "sessions.json").c_str(), &before);
    product.eval("window.beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
    ASSERT_TRUE(product.wait_for("return window.beforeReload === undefined && document.readyState === 'complete' && "
                                 "!!window.hostBridge;"));
    const auto started = std::chrono::steady_clock::now();
    EXPECT_NE(product.eval(kPrelude + std::string(kEndOnSummary), std::chrono::seconds(120)), "no summary") << list.name;
    // The summary says nothing while the save is on its way: the file tells when it has landed.
    // Every write replaces the file, so a new file is the sign to read it (reading the old one
    // over and over is slow, and for the deep list what the page avoids).
    const auto landed = [&] {
      struct stat now {};
      if (::stat((data / "sessions.json").c_str(), &now) != 0 || now.st_ino == before.st_ino) return false;
      return stored_ids(data / "sessions.json").size() == (list.must_go_aside ? 1 : list.entries + 1);
    };
    EXPECT_TRUE(eventually(landed, std::chrono::seconds(180))) << list.name << ": the session was never stored";
    EXPECT_TRUE(product.wait_for(kPrelude + std::string("return !one('.unsavedNote');"))) << list.name;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(data))
      if (entry.path().filename().string().starts_with("sessions.corrupt-")) aside.push_back(entry.path());
    const auto ids = stored_ids(data / "sessions.json");
    std::printf("%s: session stored after %.1f s; %s, the list now holds %zu entries\n", list.name, seconds,
                aside.empty() ? "the list was built on" : "the old list was set aside", ids.size());
    if (aside.empty()) {
      EXPECT_FALSE(list.must_go_aside) << list.name << ": a list that cannot be read was not set aside";
      EXPECT_EQ(ids.size(), list.entries + 1) << list.name;
      if (list.keeps_bytes) {
        // Built on as stored: the old bytes up to the last entry, then the new record.
        const std::string kept = up_to_last_entry(list.text);
        const std::string now = read_text(data / "sessions.json");
        EXPECT_TRUE(now.compare(0, kept.size(), kept) == 0 && now.compare(kept.size(), 5, ",\n  {") == 0)
            << list.name << ": the stored bytes were not kept; the list now begins " << now.substr(0, 80);
      }
    } else {
      EXPECT_TRUE(list.must_go_aside) << list.name << ": a list that can be read was set aside";
      ASSERT_EQ(aside.size(), 1u) << list.name;
      // Moved, not copied: the same file under another name, whatever its size.
      struct stat after {};
      ::stat(aside[0].c_str(), &after);
      EXPECT_EQ(after.st_ino, before.st_ino) << list.name << ": the set-aside file is not the stored one";
      if (!list.sparse_size) {
        EXPECT_TRUE(read_text(aside[0]) == list.text) << list.name << ": the set-aside copy differs";
      }
      EXPECT_EQ(ids.size(), 1u) << list.name;
    }
    EXPECT_EQ(product.eval(kPrelude + std::string(kBackToSetup)), "ok");
    // The statistics and the autosave go out after the list: the next list's folder is cleared
    // only once the page has stopped writing into it.
    EXPECT_EQ(product.eval(kPrelude + kCountRequests + "return await waitFor(() => atRest(), 30000);"), true);
    const json stats = json::parse(read_text(data / "stats.json"), nullptr, false);
    EXPECT_EQ(stats.value("totalSessions", -1), static_cast<int>(list.records + 1)) << list.name;
  }
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}


// An ordinary end of a session: the summary never says the session is not saved, not even while
// its save is on its way, and "Start new session" stays where it first appeared.
TEST(Faults, AnOrdinarySaveShowsNoNoteAndMovesNothing) {
  const fs::path root = make_temp_dir("quillstreak-note");
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  const std::string sample_summary = R"(
    const place = () => { )" + std::string(kStartButtonPlace) + R"( };
)" + kStartAndWriteTwoWords + R"(
    const samples = [];
    const take = () => samples.push({ note: document.body.innerText.includes('Not saved yet'), at: place() });
    click('.endBtn');
    const timer = setInterval(take, 10);
    await sleep(2000 * Math.max(1, SLOWNESS));
    clearInterval(timer);
    take();
    return samples;
  )";
  for (int round = 0; round < 3; ++round) {
    const json samples = product.eval(kPrelude + sample_summary, std::chrono::seconds(60));
    ASSERT_TRUE(samples.is_array()) << samples;
    json first_place;
    std::size_t with_button = 0;
    std::size_t with_note = 0;
    for (const auto& sample : samples) {
      if (sample["note"].get<bool>()) ++with_note;
      if (sample["at"].is_null()) continue;
      ++with_button;
      if (first_place.is_null()) first_place = sample["at"];
      EXPECT_EQ(sample["at"], first_place) << "round " << round << ": \"Start new session\" moved";
    }
    std::printf("round %d: %zu samples, %zu with the summary's button, %zu with the note\n", round, samples.size(),
                with_button, with_note);
    EXPECT_EQ(with_note, 0u) << "round " << round << ": \"Not saved yet\" on an ordinary save";
    EXPECT_GT(with_button, 0u) << "round " << round << ": the summary never showed";
    EXPECT_EQ(product.eval(kPrelude + std::string(kBackToSetup)), "ok");
  }
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

// Whether the web view's local storage below `home` holds `text` on disk (its database or the
// database's log; as UTF-8 or UTF-16): the engine commits it about half a second after the page
// stored it, and a kill before then loses it.
bool in_local_storage_on_disk(const fs::path& home, const std::string& text) {
  std::string utf16;
  for (char c : text) utf16 += std::string{c, '\0'};
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(home / ".local/share/com.vorn.quillstreak/webview/localstorage", error)) {
    const std::string bytes = read_text(entry.path());
    if (bytes.find(text) != std::string::npos || bytes.find(utf16) != std::string::npos) return true;
  }
  return false;
}

// Run as a user of its own, with settings.json unreadable: a theme chosen shows, the file is not
// written over, and the choice survives a restart (here a kill, not a close), whether or not the
// file has become readable meanwhile; once it is, the file takes the choice beside its own members.
TEST(Faults, AThemeChosenWhileSettingsCannotBeReadSurvivesARestart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the product as another user";
  const passwd* nobody = getpwnam("nobody");
  if (!nobody) GTEST_SKIP() << "there is no user 'nobody' to run the product as";
  const fs::path root = make_temp_dir("quillstreak-settings-unreadable");
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  const fs::path home = root / "home";
  const fs::path settings = home / ".local/share/com.vorn.quillstreak/quillstreak/settings.json";
  const std::string hand_edited = "{\n  \"wordGoal\": 750,\n  \"fontFamily\": \"mono\",\n  \"theme\": \"forest\"\n}";
  write_text(settings, hand_edited);
  for (const auto& entry : fs::recursive_directory_iterator(home)) (void)chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid);
  (void)chown(home.c_str(), nobody->pw_uid, nobody->pw_gid);
  fs::permissions(settings, fs::perms::none);
  const std::string kept = "return localStorage.getItem('quillstreak/unsaved-settings.json')?.includes('\"dark\"') ?? false;";
  {
    ProductProcess product({{}, home, {}, {}, {}}, nobody->pw_uid);
    product.wait_until_ready();
    ASSERT_TRUE(product.wait_for(std::string(kShowsTheme) + "return shows('light');"));
    product.eval(kPrelude + std::string("click('.themeBtn', 'Dark'); return true;"));
    EXPECT_TRUE(product.wait_for(std::string(kShowsTheme) + "return shows('dark');"));
    EXPECT_TRUE(product.wait_for(kept)) << "the choice is kept nowhere";
    EXPECT_TRUE(eventually([&] { return in_local_storage_on_disk(home, "[[\"theme\",\"dark\"]]"); }, std::chrono::seconds(10)))
        << "the engine never committed the kept choice";
    EXPECT_EQ(read_text(settings), hand_edited);
    product.kill_now();
  }
  {
    // Still unreadable: the choice shows all the same.
    ProductProcess product({{}, home, {}, {}, {}}, nobody->pw_uid);
    product.wait_until_ready();
    EXPECT_TRUE(product.wait_for(std::string(kShowsTheme) + "return shows('dark');")) << "the theme is gone after a restart";
    EXPECT_EQ(read_text(settings), hand_edited);
    product.kill_now();
  }
  fs::permissions(settings, fs::perms::owner_read | fs::perms::owner_write);
  {
    // Readable again: the choice shows and goes to the file, merged with what the file holds.
    ProductProcess product({{}, home, {}, {}, {}}, nobody->pw_uid);
    product.wait_until_ready();
    EXPECT_TRUE(product.wait_for(std::string(kShowsTheme) + "return shows('dark');")) << "the theme is gone after a restart";
    EXPECT_TRUE(eventually([&] { return read_text(settings).find("\"theme\": \"dark\"") != std::string::npos; },
                           std::chrono::seconds(20)));
    const json written = json::parse(read_text(settings));
    EXPECT_EQ(written["fontFamily"], "mono");
    EXPECT_EQ(written["wordGoal"], 750);
    EXPECT_TRUE(product.wait_for("return localStorage.getItem('quillstreak/unsaved-settings.json') === null;"));
    product.command({{"cmd", "close"}});
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  }
  fs::remove_all(root);
}

// A settings file that holds no settings (damaged, saved in another encoding, too large, not an
// object): the setup screen shows the defaults, and the first write sets the file aside under a
// name of its own, byte for byte, before the settings chosen are written in its place.
TEST(Faults, ASettingsFileThatHoldsNoSettingsIsSetAsideBeforeItIsWrittenOver) {
  const fs::path root = make_temp_dir("quillstreak-settings-aside");
  const fs::path data = root / "home/.local/share/com.vorn.quillstreak/quillstreak";
  const fs::path settings = data / "settings.json";
  const auto utf16 = [](const std::string& text) {
    std::string out = "\xFF\xFE";
    for (char c : text) out += std::string{c, '\0'};
    return out;
  };
  struct Kind {
    const char* name;
    std::string bytes;
    std::uintmax_t sparse_size = 0;  // instead of the bytes: a file of this size that holds nothing
  };
  const std::vector<Kind> kinds = {
      {"truncated", "{\n  \"wordGoal\": 750,\n  \"theme\": \"da"},
      {"UTF-16 with a byte-order mark", utf16("{\"theme\": \"dark\", \"wordGoal\": 750}")},
      {"NUL bytes", std::string(64, '\0')},
      {"empty", ""},
      {"over the host's read limit", "", std::uintmax_t{300} << 20},
      {"an array at the top", "[\"dark\", 750]"},
      {"a number at the top", "750"},
  };
  const std::string sepia_defaults = sepia_settings(500);
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  // What the page shows and keeps, for a failure's message.
  const auto page_state = [&] {
    return product.eval("return JSON.stringify({ theme: document.documentElement.dataset.theme, "
                        "goal: document.querySelector('.goalHalf .goalVal')?.textContent, "
                        "kept: Object.keys(localStorage) });").get<std::string>();
  };
  const auto temporaries_in = [](const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.path().filename().string().starts_with(".qs-")) return true;
    return false;
  };
  for (const auto& kind : kinds) {
    // The page before has nothing left to write: no choice waiting, no write on its way.
    EXPECT_TRUE(product.wait_for("return localStorage.getItem('quillstreak/unsaved-settings.json') === null;"));
    EXPECT_TRUE(eventually([&] { return !temporaries_in(data); }, std::chrono::seconds(20)));
    fs::remove_all(data);
    write_text(settings, kind.bytes);
    if (kind.sparse_size) fs::resize_file(settings, kind.sparse_size);
    struct stat before {};
    ::stat(settings.c_str(), &before);
    product.eval("localStorage.clear(); window.beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
    ASSERT_TRUE(product.wait_for("return window.beforeReload === undefined && document.readyState === 'complete' && "
                                 "!!window.hostBridge;"));
    EXPECT_TRUE(product.wait_for(kPrelude + std::string(kShowsTheme) +
                                 "return shows('light') && one('.goalHalf .goalVal').textContent === '500';"))
        << kind.name << ": the setup screen does not show the defaults: " << page_state();
    product.eval(kPrelude + std::string("click('.themeBtn', 'Sepia'); return true;"));
    EXPECT_TRUE(eventually([&] { return read_text(settings) == sepia_defaults; }, std::chrono::seconds(20)))
        << kind.name << ": the choice is not stored: " << read_text(settings).substr(0, 200);
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(data))
      if (entry.path().filename().string().starts_with("settings.corrupt-")) aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << kind.name << ": not set aside";
    struct stat after {};
    ::stat(aside[0].c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino) << kind.name << ": the set-aside file is not the stored one";
    if (kind.sparse_size) {
      EXPECT_EQ(fs::file_size(aside[0]), kind.sparse_size) << kind.name;
    } else {
      EXPECT_TRUE(read_text(aside[0]) == kind.bytes) << kind.name << ": the set-aside copy differs";
    }
    std::printf("%s: set aside as %s, the choice stored\n", kind.name, aside[0].filename().c_str());
  }
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}


// The page's side of a close: the script the host runs before it closes the window answers only
// once the running session's text is in its autosave file, and the session goes on.
TEST(Faults, TheCloseStepWritesTheRunningSessionsText) {
  const fs::path root = make_temp_dir("quillstreak-closing");
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  const json outcome = product.eval(kPrelude + std::string(R"(
    if (!(await waitFor(() => !!one('[data-screen=setup] .startBtn')))) return 'no setup screen';
    click('[data-screen=setup] .startBtn');
    if (!(await waitFor(() => !!one('#editor-wrap .ProseMirror')))) return 'no writing screen';
    one('.ProseMirror').focus();
    document.execCommand('insertText', false, 'written just before the close');
    if (!(await waitFor(() => one('.miniBarVal').textContent.startsWith('5 /')))) return 'no words';
    const waits = [];
    window.dispatchEvent(new CustomEvent('quillstreak:closing', { detail: { waitUntil: (p) => { waits.push(Promise.resolve(p)); } } }));
    await Promise.allSettled(waits);
    return !!one('#editor-wrap .ProseMirror') ? 'still writing' : 'the session ended';
  )"),
                               std::chrono::seconds(60));
  EXPECT_EQ(outcome, "still writing");
  std::vector<fs::path> autosaves;
  for (const auto& entry : fs::directory_iterator(product.data_dir() / "quillstreak"))
    if (entry.path().filename().string().starts_with("autosave_")) autosaves.push_back(entry.path());
  ASSERT_EQ(autosaves.size(), 1u);
  EXPECT_NE(read_text(autosaves[0]).find("written just before the close"), std::string::npos) << read_text(autosaves[0]);
  EXPECT_FALSE(fs::exists(product.data_dir() / "quillstreak/sessions.json")) << "closing stored the running session";
  product.kill_now();
  fs::remove_all(root);
}

}  // namespace
}  // namespace qs::testing
