// The end of the program, as the user closes its window and as the system ends it (SIGTERM,
// SIGINT): the page gets its last autosave onto the disk first, the running session is neither
// ended nor stored, and the exit code is 0. Text typed a second before the end is in the
// autosave file, ten times in a row for each way of ending.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "driver/machine_speed.h"
#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

enum class Ending { CloseButton, Sigterm, Sigint };

// The autosave file that holds `marker`, if any.
std::optional<fs::path> autosave_with(const fs::path& folder, const std::string& marker) {
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().filename().string().starts_with("autosave_") &&
        read_text(it->path()).find(marker) != std::string::npos)
      return it->path();
  return std::nullopt;
}

class CleanEnd : public ::testing::TestWithParam<Ending> {
 protected:
  void SetUp() override { root = make_temp_dir("quillstreak-close"); }
  void TearDown() override { fs::remove_all(root); }

  json run(ProductProcess& product, const std::string& body) { return product.eval(kPagePrelude + body); }
  bool until(ProductProcess& product, const std::string& body, int seconds = 20) {
    return product.wait_for(kPagePrelude + body, std::chrono::seconds(seconds));
  }
  // Real keys on the test's display, into the editor; returns once the page has seen them all.
  void type_keys(ProductProcess& product, const std::string& text) {
    run(product, "window.keysSeen = 0; addEventListener('keydown', (e) => { if (e.key.length === 1) keysSeen++; }, true);"
                 "return true;");
    ASSERT_EQ(std::system(("xdotool type --delay 8 -- '" + text + "'").c_str()), 0);
    ASSERT_TRUE(until(product, "return window.keysSeen >= " + std::to_string(text.size()) + ";", 60));
  }

  fs::path root;
};

TEST_P(CleanEnd, TextTypedASecondBeforeTheEndIsInTheAutosaveFile) {
  const fs::path home = root / "home";
  const fs::path folder = home / ".local/share/com.vorn.quillstreak/quillstreak";
  for (int trial = 0; trial < 10; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ProductProcess product({{}, home, {}, {}, {}});
    product.wait_until_ready();
    ASSERT_EQ(std::system("xdotool mousemove 640 500"), 0);
    run(product, "click('[data-screen=setup] .startBtn'); return true;");
    ASSERT_TRUE(until(product, "return !!one('.ProseMirror') && document.activeElement === one('.ProseMirror');"));
    const std::string marker = "endmark" + std::to_string(trial) + "x";
    type_keys(product, "words before the end " + marker);
    ASSERT_TRUE(until(product, "return one('.ProseMirror').textContent.includes('" + marker + "');"));
    std::this_thread::sleep_for(std::chrono::seconds(1));

    switch (GetParam()) {
      case Ending::CloseButton: product.command({{"cmd", "close"}}); break;
      case Ending::Sigterm: ::kill(product.pid(), SIGTERM); break;
      case Ending::Sigint: ::kill(product.pid(), SIGINT); break;
    }
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
    EXPECT_TRUE(autosave_with(folder, marker)) << "the last text did not reach the autosave file";
    EXPECT_FALSE(fs::exists(folder / "sessions.json")) << "the running session was stored";
  }
}

// A page that does not answer keeps the window no longer than the deadline; a second request
// to end while it waits ends the wait at once.
TEST(CleanEndOfAHungPage, TheWindowClosesAtTheDeadlineOrAtASecondRequest) {
  const fs::path root = make_temp_dir("quillstreak-close");
  const fs::path hang = root / "hang.js";
  // Held by the page: a promise nothing can reach is collected, and the engine then fails the
  // host's call (which closes the window at once, as any failed call does).
  write_text(hang, "addEventListener('quillstreak:closing', (e) => e.detail.waitUntil("
                   "window.neverSettles = new Promise((resolve) => { window.settle = resolve; })));");
  for (const bool twice : {false, true}) {
    SCOPED_TRACE(twice ? "closed twice" : "closed once");
    ProductProcess product({{}, root / "home", {}, {{"QS_DRIVER_START_SCRIPT", hang.string()}}, {}});
    product.wait_until_ready();
    // SIGHUP, what a closing terminal sends, ends the program as the other two signals do.
    const auto asked = std::chrono::steady_clock::now();
    ::kill(product.pid(), SIGHUP);
    auto again = asked;
    if (twice) {
      ASSERT_TRUE(product.wait_for("return !!window.neverSettles;", std::chrono::seconds(10)));
      again = std::chrono::steady_clock::now();
      ::kill(product.pid(), SIGINT);
    }
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
    const auto took = std::chrono::steady_clock::now() - asked;
    const auto ms = [](auto d) { return static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()); };
    std::printf("a hung page, %s: the program ended %lld ms after the first request\n",
                twice ? "closed twice" : "closed once", ms(took));
    if (!twice) {
      EXPECT_GE(ms(took), 2000);
    } else if (again - asked < std::chrono::milliseconds(1000)) {
      // Asked again well inside the deadline: the end comes before it. (A machine too slow to
      // ask again in time proves nothing either way.)
      EXPECT_LT(ms(took), 2000);
    }
  }
  fs::remove_all(root);
}

INSTANTIATE_TEST_SUITE_P(Endings, CleanEnd, ::testing::Values(Ending::CloseButton, Ending::Sigterm, Ending::Sigint),
                         [](const auto& param_info) {
                           switch (param_info.param) {
                             case Ending::CloseButton: return "ClosingTheWindow";
                             case Ending::Sigterm: return "Sigterm";
                             case Ending::Sigint: return "Sigint";
                           }
                           return "";
                         });

}  // namespace
}  // namespace qs::testing
