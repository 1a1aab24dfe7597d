// A user's whole road through the release executable, driven through its real page: the setup in
// each mode, a pressure session typed on the keyboard with a pause and the goal card, ending, the
// summary with its history, an export through the save dialog, a new session, the exact files
// on disk, and a second start that shows what was stored.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include "driver/machine_speed.h"
#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string& kPrelude = kPagePrelude;


std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

void press(const std::string& key) { ASSERT_EQ(std::system(("xdotool key " + key).c_str()), 0); }

class ProductRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("quillstreak-e2e");
    data = root / "home/.local/share/com.vorn.quillstreak/quillstreak";
  }
  void TearDown() override { fs::remove_all(root); }

  json run(ProductProcess& product, const std::string& body) { return product.eval(kPrelude + body); }
  bool until(ProductProcess& product, const std::string& body, int seconds = 20) {
    return product.wait_for(kPrelude + body, std::chrono::seconds(seconds));
  }
  // Real key presses on the test's display, into whatever has the keyboard focus; returns once
  // the page has seen every one. The engine hands the page one key at a time, and on a loaded
  // machine the page can fall seconds behind a fast typist; a key the page does not take is
  // then handed back to the toolkit when the page gets to it, and with a dialog open by then,
  // it lands in the dialog's file name.
  void type_keys(ProductProcess& product, const std::string& text) {
    const json before = run(product,
                            "if (!window.keysSeen) {"
                            "  window.keysSeen = { count: 0 };"
                            "  window.addEventListener('keydown', (e) => { if (e.key.length === 1) window.keysSeen.count++; }, true);"
                            "} return window.keysSeen.count;");
    const std::string command = "xdotool type --delay 8 -- '" + text + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(until(product, "return window.keysSeen.count >= " + std::to_string(before.get<long>() + static_cast<long>(text.size())) + ";", 60))
        << run(product, "return window.keysSeen.count;") << " keys seen, " << before << " before these " << text.size();
  }
  // Gives the product window the pointer, so that the display's keyboard reaches it.
  void point_at_window() { ASSERT_EQ(std::system("xdotool mousemove 640 500"), 0); }

  fs::path root, data;
};

TEST_F(ProductRoad, SetupSessionSummaryExportAndASecondStart) {
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  point_at_window();

  // Setup: what each mode shows.
  run(product, "click('.modeCard', 'ZenNo penalties. Just you and the words.'); return true;");
  ASSERT_TRUE(until(product, "return !one('.graceRow') && all('.penaltyCard').every((b) => b.disabled);"));
  run(product, "click('.mode_kamikaze'); return true;");
  ASSERT_TRUE(until(product, "return !!one('.graceRow') && !one('.penaltyGrid') && !one('.soundGrid');"));
  run(product, "click('.mode_pressure'); return true;");
  ASSERT_TRUE(until(product, "return !!one('.graceRow') && !!one('.penaltyGrid') && all('.penaltyCard').every((b) => !b.disabled);"));

  // The smallest goal, through the keyboard on the words slider; then a title.
  run(product, "one('.goalHalf input[type=range]').focus(); return true;");
  press("Home");
  ASSERT_TRUE(until(product, "return one('.goalHalf .goalVal').textContent === '100';"));
  run(product, "one('.titleInput').focus(); return true;");
  type_keys(product, "Night shift");
  ASSERT_TRUE(until(product, "return one('.titleInput').value === 'Night shift';"));

  // The session: typing, the live counts, a pause.
  run(product, "click('.startBtn'); return true;");
  ASSERT_TRUE(until(product, "return !!one('#editor-wrap .ProseMirror') && document.activeElement === one('.ProseMirror');"));
  type_keys(product, "one two three four five six seven eight nine ten ");
  ASSERT_TRUE(until(product, "return one('.miniStatItem .miniBarVal').textContent === '10 / 100';"));
  run(product, "click('.iconBtn[aria-label=Pause]'); return true;");
  ASSERT_TRUE(until(product, "return one('.pauseBar').classList.contains('pauseBarVisible') && one('.ProseMirror').getAttribute('contenteditable') === 'false';"));
  const json frozen = run(product, "const a = all('.miniBarVal')[1].textContent; await sleep(2200); return [a, all('.miniBarVal')[1].textContent];");
  EXPECT_EQ(frozen[0], frozen[1]) << "the clock ran while paused";
  run(product, "click('.resumeBtn'); one('.ProseMirror').focus(); return true;");
  ASSERT_TRUE(until(product, "return one('.ProseMirror').getAttribute('contenteditable') === 'true';"));

  // Ninety-odd more words reach the goal: the card opens, then carrying on closes it. (A few
  // words to spare: a loaded machine may merge two of them into one.)
  std::string words;
  for (int i = 0; i < 96; ++i) words += "word ";
  type_keys(product, words);
  ASSERT_TRUE(until(product, "return !!one('.goal-overlay') && one('.endTitle').textContent === 'Goal reached!';", 60))
      << run(product, "return one('.miniBarVal').textContent + ' | ' + one('.ProseMirror').textContent.slice(0, 700);");
  run(product, "click('.endPrimary'); return true;");
  ASSERT_TRUE(until(product, "return !one('.goal-overlay') && !!byText('.modeBadge', 'Goal reached');"));
  // The ten-second autosave writes its copy; the session itself is not stored before it ends.
  ASSERT_TRUE(eventually([&] {
    std::error_code ec;
    for (auto it = fs::directory_iterator(data, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string().starts_with("autosave_")) return true;
    return false;
  }, std::chrono::seconds(25))) << "no autosave";
  ASSERT_FALSE(fs::exists(data / "sessions.json")) << "the session was stored before it ended";

  // Ending leads to the summary with the figures and the history.
  run(product, "click('.endBtn'); return true;");
  ASSERT_TRUE(until(product, "return !!one('[data-screen=summary] .heroNum');"));
  const std::string written = run(product, "return one('.heroNum').textContent;");
  EXPECT_GE(std::stoi(written), 100);
  EXPECT_EQ(run(product, "return one('.titleDisplay').textContent.trim();"), "Night shift");
  ASSERT_TRUE(until(product, "return all('.historyStatVal').map((e) => e.textContent).join(' ') === '" + written +
                                 " 1 1';"));
  EXPECT_EQ(run(product, "return !!one('.goalBadge');"), true);

  // Export through the real save dialog, to a folder outside the application's own.
  const fs::path exports = root / "exports";
  fs::create_directories(exports);
  run(product, "click('.expBtn', '.docxWord doc'); return true;");
  json dialog;
  eventually([&] { return !(dialog = product.command({{"cmd", "save_dialog"}})["value"]).is_null(); },
             std::chrono::seconds(10));
  ASSERT_FALSE(dialog.is_null()) << "no save dialog";
  char today[11];
  const std::time_t now = std::time(nullptr);
  std::strftime(today, sizeof today, "%Y-%m-%d", std::localtime(&now));
  EXPECT_EQ(dialog["name"], std::string("night_shift_") + today + ".docx");
  EXPECT_EQ(dialog["filter"], "DOCX");
  product.command({{"cmd", "save_dialog"}, {"path", (exports / "night.docx").string()}});
  ASSERT_TRUE(eventually([&] { return fs::exists(exports / "night.docx"); }, std::chrono::seconds(10)));
  EXPECT_EQ(read_text(exports / "night.docx").substr(0, 2), "PK");

  // A new session: back to the setup screen with the title cleared and the choices kept.
  run(product, "click('.startBtn', 'Start new session'); return true;");
  ASSERT_TRUE(until(product, "return !!one('[data-screen=setup]') && one('.titleInput').value === '' && one('.goalHalf .goalVal').textContent === '100';"));

  // The files on disk, once the writes of the last changes have settled.
  const std::string settings_now =
      "{\n  \"wordGoal\": 100,\n  \"timeLimit\": 25,\n  \"mode\": \"pressure\",\n  \"gracePeriod\": 10,\n"
      "  \"penaltyStyle\": \"red\",\n  \"soundStyle\": \"none\",\n  \"theme\": \"light\",\n"
      "  \"fontFamily\": \"sans\",\n  \"fontSize\": 18,\n  \"allowPause\": true,\n"
      "  \"blockInternet\": false,\n  \"autoSave\": true\n}";
  EXPECT_TRUE(eventually([&] { return read_text(data / "settings.json") == settings_now; }, std::chrono::seconds(10)));
  EXPECT_EQ(read_text(data / "settings.json"),
            "{\n  \"wordGoal\": 100,\n  \"timeLimit\": 25,\n  \"mode\": \"pressure\",\n  \"gracePeriod\": 10,\n"
            "  \"penaltyStyle\": \"red\",\n  \"soundStyle\": \"none\",\n  \"theme\": \"light\",\n"
            "  \"fontFamily\": \"sans\",\n  \"fontSize\": 18,\n  \"allowPause\": true,\n"
            "  \"blockInternet\": false,\n  \"autoSave\": true\n}");
  const std::string sessions_text = read_text(data / "sessions.json");
  const auto sessions = nlohmann::ordered_json::parse(sessions_text);
  ASSERT_EQ(sessions.size(), 1u);
  const auto& record = sessions[0];
  EXPECT_EQ(keys_of(record), (std::vector<std::string>{"id", "userId", "createdAt", "config", "durationSec",
                                                        "wordCount", "charCount", "avgWpm", "bestWpm", "pauseCount",
                                                        "graceHits", "paceSamples", "text"}));
  EXPECT_EQ(keys_of(record["config"]),
            (std::vector<std::string>{"wordGoal", "timeLimit", "mode", "gracePeriod", "penaltyStyle", "soundStyle",
                                      "sessionTitle", "theme", "fontFamily", "fontSize", "allowPause",
                                      "blockInternet", "autoSave"}));
  EXPECT_EQ(record["config"]["sessionTitle"], "Night shift");
  EXPECT_EQ(record["wordCount"], std::stoi(written));
  EXPECT_EQ(record["pauseCount"], 1);
  EXPECT_TRUE(std::regex_match(record["id"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d_[0-9a-z]{1,5})")));
  EXPECT_EQ(keys_of(record["paceSamples"][0]), (std::vector<std::string>{"label", "wpm"}));
  EXPECT_EQ(sessions_text.substr(0, 8), "[\n  {\n  ");
  EXPECT_NE(sessions_text.back(), '\n');
  const auto stats = nlohmann::ordered_json::parse(read_text(data / "stats.json"));
  EXPECT_EQ(keys_of(stats), (std::vector<std::string>{"totalSessions", "totalWords", "currentStreak", "longestStreak",
                                                       "lastSessionDate"}));
  EXPECT_EQ(stats["totalSessions"], 1);
  EXPECT_EQ(stats["totalWords"], std::stoi(written));
  EXPECT_EQ(stats["currentStreak"], 1);
  EXPECT_EQ(stats["longestStreak"], 1);
  const fs::path autosave = data / ("autosave_" + record["id"].get<std::string>() + ".txt");
  ASSERT_TRUE(fs::exists(autosave));
  EXPECT_EQ(read_text(autosave), record["text"].get<std::string>());

  product.command({{"cmd", "close"}});
  ASSERT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);

  // A second start shows the stored settings, and the history holds both sessions.
  ProductProcess again({{}, root / "home", {}, {}, {}});
  again.wait_until_ready();
  ASSERT_TRUE(until(again, "return one('.goalHalf .goalVal').textContent === '100' && one('.titleInput').value === '';"));
  run(again, "click('.startBtn'); return true;");
  ASSERT_TRUE(until(again, "return !!one('.endBtn');"));
  run(again, "click('.endBtn'); return true;");
  ASSERT_TRUE(until(again, "return all('.historyStatVal').map((e) => e.textContent).join(' ') === '" + written +
                               " 2 1';"));
  again.command({{"cmd", "close"}});
  EXPECT_EQ(again.wait_exit(std::chrono::seconds(30)), 0);
}

}  // namespace
}  // namespace qs::testing
