// The keyboard comes back to the text in the release executable: after each end card's continue
// button and after a pause, in every mode, the next real key press lands where the caret stood.
// Keys and clicks are the display's own (xdotool), so the focus moves as it does for a writer.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The caret goes between the brackets: punctuation is never a kamikaze word, so a word struck
// while the writer is away never takes the caret's place with it.
const std::string kBefore = "alpha beta (";
const std::string kAfter = ") gamma delta";

// The caret's place in the text of the editor, -1 when the selection is not a caret in the text.
const char* kCaret = R"((() => {
  const s = getSelection(), editor = one('.ProseMirror');
  if (!s.rangeCount || !s.isCollapsed || !editor.contains(s.anchorNode)) return -1;
  const before = document.createRange();
  before.setStart(editor, 0);
  before.setEnd(s.anchorNode, s.anchorOffset);
  return before.toString().length;
})())";

enum class Way { kGoalCard, kTimeUpCard, kDefeatCard, kResumeInPauseBar, kResumeInTopBar, kStrikeUnderDefeatCard };

struct Case {
  const char* name;
  const char* mode;
  Way way;
};

const Case kCases[] = {
    {"zen after the goal card", "zen", Way::kGoalCard},
    {"pressure after the goal card", "pressure", Way::kGoalCard},
    {"kamikaze after the goal card", "kamikaze", Way::kGoalCard},
    {"zen after the time-up card", "zen", Way::kTimeUpCard},
    {"pressure after the defeat card", "pressure", Way::kDefeatCard},
    {"kamikaze after the defeat card", "kamikaze", Way::kDefeatCard},
    {"zen after Resume in the pause bar", "zen", Way::kResumeInPauseBar},
    {"pressure after the top bar's resume button", "pressure", Way::kResumeInTopBar},
    {"kamikaze after Resume in the pause bar", "kamikaze", Way::kResumeInPauseBar},
    {"kamikaze after a word was struck while the writer read the defeat card", "kamikaze",
     Way::kStrikeUnderDefeatCard},
};

json settings_for(const Case& c) {
  json settings = {{"mode", c.mode},     {"autoSave", false}, {"allowPause", true}, {"soundStyle", "none"},
                   {"gracePeriod", 40}, {"wordGoal", 500},   {"timeLimit", 25}};
  switch (c.way) {
    case Way::kGoalCard:
      settings["wordGoal"] = 3;
      break;
    case Way::kStrikeUnderDefeatCard:
      settings["gracePeriod"] = 5;
      [[fallthrough]];
    case Way::kTimeUpCard:
    case Way::kDefeatCard:
      settings["wordGoal"] = 2000;
      settings["timeLimit"] = 0.05;  // three seconds
      break;
    default:
      break;
  }
  return settings;
}

void xdotool(const std::string& arguments) { ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments; }

class CaretReturn : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    root_ = make_temp_dir("quillstreak-caret");
    product_ = new ProductProcess({{}, root_ / "home", {}, {}, {}});
    product_->wait_until_ready();
    // The display's keyboard goes to the window under the pointer (there is no window manager).
    const json origin = product_->command({{"cmd", "view_origin"}})["value"];
    ASSERT_TRUE(origin.is_array()) << "no web view on the screen";
    xdotool("mousemove " + std::to_string(origin[0].get<int>() + 400) + " " +
            std::to_string(origin[1].get<int>() + 400));
  }
  static void TearDownTestSuite() {
    product_->command({{"cmd", "close"}});
    EXPECT_EQ(product_->wait_exit(std::chrono::seconds(30)), 0);
    delete product_;
    fs::remove_all(root_);
  }

  json run(const std::string& body) { return product_->eval(kPagePrelude + body); }
  bool until(const std::string& body, int seconds = 15) {
    return product_->wait_for(kPagePrelude + body, std::chrono::seconds(seconds));
  }

  // Starts a session with the case's settings read afresh from the file, as a restart would.
  void start(const Case& c) {
    const json settings = settings_for(c);
    write_text(root_ / "home/.local/share/com.vorn.quillstreak/quillstreak/settings.json", settings.dump());
    product_->eval("window.beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
    ASSERT_TRUE(product_->wait_for("return window.beforeReload === undefined && document.readyState === 'complete' && "
                                   "!!window.hostBridge;"));
    // The setup screen starts from the defaults and takes the file's values once it is read;
    // a session started before that would run with the defaults.
    ASSERT_TRUE(until("return one('.goalHalf .goalVal')?.textContent.replace(/\\D/g, '') === '" +
                      settings["wordGoal"].dump() + "' && !!one('.modeCard.modeActive.mode_" + c.mode +
                      "') && (!one('.graceVal') || one('.graceVal').textContent === '" +
                      settings["gracePeriod"].dump() + "s');"));
    run("click('[data-screen=setup] .startBtn'); return true;");
    ASSERT_TRUE(until("return document.activeElement === one('[data-screen=session] .ProseMirror');"));
  }

  // A real click of the display's pointer in the middle of the element.
  void click(const std::string& selector) {
    const json origin = product_->command({{"cmd", "view_origin"}})["value"];
    ASSERT_TRUE(origin.is_array()) << "no web view on the screen";
    const json centre = run("const r = one(" + json(selector).dump() +
                            ").getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2];");
    const int x = origin[0].get<int>() + static_cast<int>(centre[0].get<double>());
    const int y = origin[1].get<int>() + static_cast<int>(centre[1].get<double>());
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }

  // What the writer would see of the text and the caret, for the failure messages.
  std::string text() {
    return run(std::string("return [one('.ProseMirror').textContent, ") + kCaret +
               ", document.activeElement?.className, getSelection().anchorNode?.parentElement?.className];")
        .dump();
  }

  static fs::path root_;
  static ProductProcess* product_;
};

fs::path CaretReturn::root_;
ProductProcess* CaretReturn::product_ = nullptr;

TEST_P(CaretReturn, TheNextKeyLandsWhereTheCaretStood) {
  const Case& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start(c));
  xdotool("type --delay 8 -- '" + kBefore + kAfter + "'");
  xdotool("key --repeat " + std::to_string(kAfter.size()) + " --delay 8 Left");
  // Key presses reach the page on a queue of their own, which a click may overtake: the caret
  // must stand between the brackets before anything is clicked.
  ASSERT_TRUE(until("return one('.ProseMirror').textContent === " + json(kBefore + kAfter).dump() + " && " + kCaret +
                    " === " + std::to_string(kBefore.size()) + ";"))
      << text();

  const char* word_count = "one('.ProseMirror').textContent.split(/\\s+/).filter(Boolean).length";
  // The writer clicks the card or the pause bar before carrying on: that takes the focus and
  // the selection from the text (a click on a button alone leaves this web view's selection in
  // the text, where typed keys would still land).
  const auto look_away = [&](const std::string& selector) {
    click(selector);
    ASSERT_TRUE(until(std::string("return document.activeElement !== one('.ProseMirror') && ") + kCaret + " === -1;"))
        << selector << " " << text();
  };
  switch (c.way) {
    case Way::kGoalCard:
    case Way::kTimeUpCard:
    case Way::kDefeatCard:
    case Way::kStrikeUnderDefeatCard: {
      const std::string card = c.way == Way::kGoalCard     ? ".goal-overlay"
                               : c.way == Way::kTimeUpCard ? ".timeup-overlay"
                                                           : ".defeat-overlay";
      // The writer reads the card once it stands: a click during its entrance does not always
      // reach it in this web view.
      ASSERT_TRUE(until("return !!one('" + card + " .endPrimary') && one('" + card +
                        " .endCard').getAnimations().every((a) => a.playState === 'finished');"));
      ASSERT_NO_FATAL_FAILURE(look_away(card + " .endTitle"));
      // A word bomb strikes while the writer reads: the editor's own selection goes to the gap.
      if (c.way == Way::kStrikeUnderDefeatCard) {
        ASSERT_TRUE(until(std::string("return ") + word_count + " === 4;")) << text();
      }
      click(card + " .endPrimary");
      ASSERT_TRUE(until("return !one('" + card + "');"));
      break;
    }
    case Way::kResumeInPauseBar:
    case Way::kResumeInTopBar:
      click(".iconBtn[aria-label=Pause]");
      ASSERT_TRUE(until("return one('.pauseBar').classList.contains('pauseBarVisible');"));
      ASSERT_NO_FATAL_FAILURE(look_away(".pauseLabel"));
      click(c.way == Way::kResumeInPauseBar ? ".resumeBtn" : ".iconBtn[aria-label=Resume]");
      ASSERT_TRUE(until("return !one('.pauseBar').classList.contains('pauseBarVisible');"));
      break;
  }
  xdotool("type -- X");

  if (c.way == Way::kStrikeUnderDefeatCard) {
    EXPECT_TRUE(until(std::string("return one('.ProseMirror').textContent.includes('(X)') && ") + word_count +
                      " === 4;", 5))
        << text();
  } else {
    EXPECT_TRUE(until("return one('.ProseMirror').textContent === " + json(kBefore + "X" + kAfter).dump() + ";", 5))
        << text();
  }
}

// Test names from the case names, letters and digits only.
std::string case_name(const ::testing::TestParamInfo<Case>& instance) {
  std::string name;
  for (const char ch : std::string(instance.param.name))
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryModeAndWay, CaretReturn, ::testing::ValuesIn(kCases), case_name);

}  // namespace
}  // namespace qs::testing
