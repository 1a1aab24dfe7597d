// The real page inside the real host: settings on first start and after a change, the window
// colour requests, and a restart that loads what was stored.
#include <gtest/gtest.h>

#include <fstream>

#include "driver/test_files.h"
#include "harness/host_harness.h"

namespace qs {
namespace {

using testing::read_text;

namespace fs = std::filesystem;
using nlohmann::json;


// Runs the real page inside the host harness and watches what it asks of the host and what it
// stores. Recorder is handed to each HostHarness as its request hook and keeps the hex of every
// set_window_colors request, ignoring other commands. click_theme builds a page script that clicks
// a theme button by its label. The test clears the app data folder first, and its second harness
// depends on the settings file the first one wrote.
struct Recorder {
  std::vector<std::string> colors;
  std::function<void(const core::Request&)> hook() {
    return [this](const core::Request& request) {
      if (request.command != "set_window_colors") return;
      const auto& args = std::get<json>(request.payload);
      // A payload without "hex" is recorded as "?", so it fails the comparisons below instead of
      // vanishing.
      colors.push_back(args.value("hex", std::string("?")));
    };
  }
};

// Clicks the theme button with this label, as a user would.
std::string click_theme(const std::string& label) {
  // json(label).dump() turns the label into a quoted, escaped JavaScript string; if no button
  // matches, b is undefined and the click throws.
  return "const b = [...document.querySelectorAll('.themeBtn')].find((e) => e.textContent.trim() === " +
         json(label).dump() + "); b.click(); return true;";
}

TEST(PageInHost, FirstStartWritesNothingThenAChangeWritesTheSettingsFileAndARestartLoadsIt) {
  const fs::path data = *core::AppFolders("com.vorn.quillstreak").base(core::BaseDirectory::AppData);
  fs::remove_all(data);
  {
    Recorder recorder;
    testing::HostHarness host({nullptr, recorder.hook()});
    ASSERT_TRUE(host.pump_until([&] { return !recorder.colors.empty(); }, std::chrono::seconds(20)));
    // Half a second of page time lets any late colour request arrive before the list is checked to
    // hold exactly one.
    host.eval("await new Promise((r) => setTimeout(r, 500)); return true;");
    EXPECT_EQ(recorder.colors, std::vector<std::string>{"#FFFFFF"});
    EXPECT_FALSE(fs::exists(data / "quillstreak")) << "the first start wrote something";

    host.eval(click_theme("Dark"));
    ASSERT_TRUE(host.pump_until([&] { return fs::exists(data / "quillstreak/settings.json"); }, std::chrono::seconds(10)));
    host.pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(read_text(data / "quillstreak/settings.json"),
              "{\n  \"wordGoal\": 500,\n  \"timeLimit\": 25,\n  \"mode\": \"pressure\",\n  \"gracePeriod\": 10,\n"
              "  \"penaltyStyle\": \"red\",\n  \"soundStyle\": \"none\",\n  \"theme\": \"dark\",\n"
              "  \"fontFamily\": \"sans\",\n  \"fontSize\": 18,\n  \"allowPause\": true,\n"
              "  \"blockInternet\": false,\n  \"autoSave\": true\n}");
    EXPECT_EQ(recorder.colors, (std::vector<std::string>{"#FFFFFF", "#1E1D1B"}));

    // One request per change; the theme already shown sends none.
    host.eval(click_theme("Sepia"));
    host.eval(click_theme("Forest"));
    // This repeats the theme already shown, so these four clicks add three colours: sepia, forest,
    // light.
    host.eval(click_theme("Forest"));
    host.eval(click_theme("Light"));
    host.pump_for(std::chrono::milliseconds(300));
    EXPECT_EQ(recorder.colors, (std::vector<std::string>{"#FFFFFF", "#1E1D1B", "#FAF4E4", "#182018", "#FFFFFF"}));
    // Ending on Dark gives the restart a stored theme that differs from the default.
    host.eval(click_theme("Dark"));
    ASSERT_TRUE(host.pump_until([&] { return read_text(data / "quillstreak/settings.json").find("\"dark\"") != std::string::npos; },
                                std::chrono::seconds(10)));
  }
  {
    Recorder recorder;
    testing::HostHarness host({nullptr, recorder.hook()});
    // The restart first requests the default white, then dark once the stored settings load.
    ASSERT_TRUE(host.pump_until([&] { return recorder.colors.size() >= 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(recorder.colors, (std::vector<std::string>{"#FFFFFF", "#1E1D1B"}));
    EXPECT_EQ(host.eval("return document.documentElement.dataset.theme;"), "dark");
  }
}

}  // namespace
}  // namespace qs
