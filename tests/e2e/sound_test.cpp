// Every sound of the writing screen is heard from the release executable: a private sound
// server's null sink is recorded while sessions reach the three danger sounds, the kamikaze
// boom and both stings, and each must give a loud stretch and then silence once it is stopped
// (by an edit, a pause or the session's end) or has played to its end. The danger sounds and
// the boom start from timers, without a user gesture, so this fails wherever the web view keeps
// such audio suspended.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/product_process.h"
#include "driver/test_files.h"
#include "e2e/sound_capture.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::milliseconds;

// A sound counts as heard when 30 ms in a row peak above this; the quietest sound checked (the
// noise early in its swell) passes it about 3 s into the ramp.
constexpr double kLoudDb = -40;
constexpr std::size_t kLoudBlocks = 3;
// Audio already on its way through the engine and the server when a sound is stopped.
const milliseconds kSettle(1000);

json settings(const std::string& mode, const std::string& sound, double grace, double minutes, int goal) {
  return {{"wordGoal", goal},       {"timeLimit", minutes}, {"mode", mode},        {"gracePeriod", grace},
          {"penaltyStyle", "red"}, {"soundStyle", sound},  {"theme", "light"},    {"fontFamily", "sans"},
          {"fontSize", 18},         {"allowPause", true},   {"blockInternet", false}, {"autoSave", false}};
}

// One sound server, one recording and one product for every case below.
struct Shared {
  fs::path root;
  SoundServer* server = nullptr;
  Capture* capture = nullptr;
  ProductProcess* product = nullptr;
  std::string figures;
};
Shared shared;

class SoundEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    shared.root = make_temp_dir("quillstreak-sound");
    shared.server = new SoundServer(shared.root / "sound");
    if (!shared.server->error().empty()) return;
    shared.capture = new Capture(*shared.server);
    if (!shared.capture->error().empty()) return;
    shared.product =
        new ProductProcess({{}, shared.root / "home", {}, {{"PULSE_SERVER", shared.server->address()}}, {}});
    shared.product->wait_until_ready();
  }
  void TearDown() override {
    if (shared.product) {
      shared.product->command({{"cmd", "close"}});
      EXPECT_EQ(shared.product->wait_exit(std::chrono::seconds(30)), 0);
    }
    delete shared.product;
    delete shared.capture;
    delete shared.server;
    fs::remove_all(shared.root);
    std::printf("%s", shared.figures.c_str());
  }
};
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new SoundEnvironment);

class SoundInHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shared.server->error().empty()) GTEST_SKIP() << "no sound server can start here: " << shared.server->error();
    ASSERT_TRUE(shared.capture->error().empty()) << shared.capture->error();
    product_ = shared.product;
    capture_ = shared.capture;
  }

  json run(const std::string& body) { return product_->eval(kPagePrelude + body); }

  // A fresh page with these settings, on the writing screen.
  void start_session(const json& config) {
    write_text(product_->data_dir() / "quillstreak/settings.json", config.dump(2));
    product_->eval("window.beforeReload = true; setTimeout(() => location.reload(), 0); return true;");
    ASSERT_TRUE(product_->wait_for("return window.beforeReload === undefined && document.readyState === 'complete' && "
                                   "!!window.hostBridge;"));
    // The setup screen shows the stored goal once the file has been read; a start before that
    // would run on the defaults.
    ASSERT_EQ(run("if (!(await waitFor(() => one('.goalHalf .goalVal')?.textContent === '" +
                  std::to_string(config["wordGoal"].get<int>()) + "'))) return 'settings not shown';"
                  "click('[data-screen=setup] .startBtn');"
                  "return (await waitFor(() => !!one('#editor-wrap .ProseMirror'))) ? 'ok' : 'no writing screen';"),
              "ok");
  }
  void type(const std::string& text) {
    run("one('.ProseMirror').focus(); document.execCommand('insertText', false, " + json(text).dump() +
        "); return true;");
  }

  // Waits for `sound` to be heard after `from`; answers where it began.
  std::size_t heard(const std::string& sound, std::size_t from, milliseconds timeout) {
    const auto loud = capture_->wait_loud(from, kLoudDb, kLoudBlocks, timeout);
    EXPECT_TRUE(loud) << sound << " was not heard within " << timeout.count() << " ms (loudest "
                      << capture_->peak_db(from, capture_->mark()) << " dBFS)";
    return loud.value_or(capture_->mark());
  }
  // After `stop` (a block index), the sound must fall silent within the settling time and stay
  // so for `hold`; prints the sound's level and the silence's.
  void silent_after(const std::string& sound, const std::string& how, std::size_t loud_from, std::size_t stop,
                    milliseconds within, milliseconds hold) {
    const auto quiet = capture_->quiet_from(stop, Capture::blocks(within), Capture::blocks(hold));
    const std::size_t end = stop + Capture::blocks(within) + Capture::blocks(hold);
    EXPECT_TRUE(quiet) << sound << " still sounded after " << how << " (loudest "
                       << capture_->peak_db(stop + Capture::blocks(within), end) << " dBFS)";
    const std::size_t silent_from = quiet.value_or(end);
    char line[200];
    std::snprintf(line, sizeof line, "sound %-8s loud %6.1f dBFS; quiet %5lld ms after %-18s then %6.1f dBFS for %lld ms\n",
                  sound.c_str(), capture_->peak_db(loud_from, std::max(stop, silent_from)),
                  static_cast<long long>((silent_from - stop) * 10), how.c_str(),
                  capture_->peak_db(silent_from, silent_from + Capture::blocks(hold)),
                  static_cast<long long>(hold.count()));
    shared.figures += line;
  }
  // Lets a sound run a little, so that its level is measured over more than its first moment.
  void let_play(std::size_t loud_from) { capture_->wait_until(loud_from + Capture::blocks(milliseconds(500)), milliseconds(5000)); }

  ProductProcess* product_ = nullptr;
  Capture* capture_ = nullptr;
};

// The ramp begins two seconds after the last edit; the slowest tick comes every 2 s, so a
// silence of 2.2 s, begun within a second of an edit, shows that no beat was left pending, and
// ends before the next ramp can start a sound (3.2 s after the edit for alarm and noise, 3.8 s
// for the tick).
struct DangerCase {
  const char* style;
  const char* second_stop;  // "pause" or "end"
};
class DangerSounds : public SoundInHost, public ::testing::WithParamInterface<DangerCase> {};

TEST_P(DangerSounds, SoundInPressureStopAtAnEditComeBackAndStopAtAPauseOrTheEnd) {
  const DangerCase c = GetParam();
  const std::string style = c.style;
  start_session(settings("pressure", style, 2, 25, 400));
  std::size_t loud = heard(style, capture_->mark(), milliseconds(15000));
  let_play(loud);
  // The settling time counts from the edit in the page: on a loaded machine the script that
  // types can wait a second or more for the page, and the sound rightly goes on until then.
  const std::size_t sent = capture_->mark();
  type("a ");
  std::size_t stop = capture_->mark();
  char line[120];
  std::snprintf(line, sizeof line, "edit in the %s ramp: in the page %lld ms after it was sent\n", style.c_str(),
                static_cast<long long>((stop - sent) * 10));
  shared.figures += line;
  silent_after(style, "an edit", loud, stop, kSettle, milliseconds(2200));

  loud = heard(style + " (again)", capture_->mark(), milliseconds(15000));
  let_play(loud);
  stop = capture_->mark();
  if (std::string(c.second_stop) == "pause") {
    run("click('.iconBtn[aria-label=Pause]'); return true;");
    silent_after(style, "a pause", loud, stop, kSettle, milliseconds(2500));
  } else {
    run("click('.endBtn'); return await waitFor(() => !!one('[data-screen=summary]'));");
    silent_after(style, "the session's end", loud, stop, kSettle, milliseconds(2500));
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, DangerSounds,
                         ::testing::Values(DangerCase{"tick", "pause"}, DangerCase{"alarm", "end"},
                                           DangerCase{"static", "pause"}),
                         [](const ::testing::TestParamInfo<DangerCase>& param) { return std::string(param.param.style); });

TEST_F(SoundInHost, KamikazeBoomSoundsWhenItsWordGoesThenSilenceWithNoWordLeft) {
  start_session(settings("kamikaze", "none", 1, 25, 400));
  const std::size_t from = capture_->mark();
  type("alpha ");
  const std::size_t loud = heard("boom", from, milliseconds(10000));
  EXPECT_TRUE(product_->wait_for(kPagePrelude + std::string("return !one('.ProseMirror').textContent.includes('alpha');")));
  // The boom lasts 2.81 s; with no word left nothing strikes again.
  silent_after("boom", "it began", loud, loud, milliseconds(4000), milliseconds(1500));
}

TEST_F(SoundInHost, VictoryStingAtTheGoalPlaysOnceToItsEnd) {
  start_session(settings("zen", "none", 10, 25, 3));
  const std::size_t from = capture_->mark();
  type("one two three four ");
  EXPECT_TRUE(product_->wait_for(kPagePrelude + std::string("return !!one('.goal-overlay');")));
  const std::size_t loud = heard("victory", from, milliseconds(10000));
  // The sting is 6.0 s long.
  silent_after("victory", "it began", loud, loud, milliseconds(7500), milliseconds(1000));
}

TEST_F(SoundInHost, DefeatStingWhenTimeRunsOutPlaysOnceToItsEnd) {
  // Three seconds of time; a grace period longer than that keeps the danger out of it.
  start_session(settings("pressure", "none", 40, 0.05, 400));
  const std::size_t from = capture_->mark();
  const std::size_t loud = heard("defeat", from, milliseconds(15000));
  EXPECT_EQ(run("return !!one('.defeat-overlay');"), true);
  // The sting is 4.27 s long.
  silent_after("defeat", "it began", loud, loud, milliseconds(5500), milliseconds(1000));
}

}  // namespace
}  // namespace qs::testing
