// The engine's per-page policies: the app's own page may start sound from a timer, without a
// user gesture (its danger sounds and boom do); a page of any other origin may not.
#include <gtest/gtest.h>

#include "../assets/test_table.h"
#include "harness/host_harness.h"
#include "platform/gtk/backend_gtk.h"

namespace qs {
namespace {

const assets::testing::TestTable& blank_page() {
  static const assets::testing::TestTable table(std::vector<assets::testing::TestTable::File>{
      {"/index.html", "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>test</body></html>", {}}});
  return table;
}

// Script run by the test counts as a user gesture, and timers of up to a second inherit it; a
// longer wait leaves it behind, as the page's own timers are. Answers the context's state once
// it has had a source to play and a chance to resume.
const char* kSoundFromATimer = R"(
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  await sleep(1100);
  const context = new AudioContext();
  const source = context.createBufferSource();
  source.buffer = context.createBuffer(1, 4800, 48000);
  source.connect(context.destination);
  source.start();
  await Promise.race([context.resume().catch(() => {}), sleep(1000)]);
  const state = context.state;
  context.close().catch(() => {});
  return state;
)";

TEST(PagePolicies, TheOwnPageMayStartSoundFromATimerAPageOfAnotherOriginMayNot) {
  testing::HostHarness harness({&blank_page().table(), {}});
  EXPECT_EQ(harness.eval(kSoundFromATimer), "running");

  auto& view = static_cast<platform::gtk::GtkWebViewImpl&>(harness.window().web_view());
  webkit_web_view_load_html(view.native(), "<!doctype html><meta charset=utf-8><p>elsewhere</p>",
                            "https://example.invalid/page.html");
  const auto main = platform::MainThread::adopt();
  ASSERT_TRUE(harness.pump_until(
      [&] { return !view.loading(main) && view.uri(main).starts_with("https://example.invalid"); },
      std::chrono::seconds(20)));
  EXPECT_EQ(harness.eval(kSoundFromATimer), "suspended");
}

}  // namespace
}  // namespace qs
