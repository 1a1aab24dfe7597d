// "Start writing" clicked as soon as the release executable shows its setup screen, and the keys
// typed right after the click by the display's own keyboard (xdotool), before the editor has
// taken the focus: every key lands in the text, in order, and no frame is drawn without a
// screen on the way.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kKeys = "abcdefghijklmnopqrst";

void xdotool(const std::string& arguments) { ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments; }

TEST(TypedAhead, KeysTypedRightAfterStartWritingLandInTheTextInOrder) {
  const fs::path root = make_temp_dir("quillstreak-typed-ahead");
  {
    ProductProcess product({{}, root / "home", {}, {}, {}});
    product.wait_until_ready();
    const auto run = [&](const std::string& body) { return product.eval(kPagePrelude + body); };
    // From now until the editor has the focus, every frame that would be drawn without a screen;
    // and the order in which the page is handed the events, for a failure's message (the engine
    // hands over keys and pointer events on queues of their own).
    run(R"(
      window.blankFrames = 0;
      window.eventLog = [];
      for (const type of ['pointerdown', 'mousedown', 'mouseup', 'click', 'keydown', 'focusin'])
        window.addEventListener(type, (e) => window.eventLog.push(type + ':' + (e.key ?? e.target?.className ?? '') + '@' + Math.round(e.timeStamp)), true);
      const sample = () => {
        if (!document.querySelector('[data-screen]')) window.blankFrames += 1;
        if (!document.activeElement?.classList.contains('ProseMirror')) requestAnimationFrame(sample);
      };
      requestAnimationFrame(sample);
      return true;)");
    const json origin = product.command({{"cmd", "view_origin"}})["value"];
    ASSERT_TRUE(origin.is_array()) << "no web view on the screen";
    const json centre = run("const r = one('[data-screen=setup] .startBtn').getBoundingClientRect();"
                            "return [r.x + r.width / 2, r.y + r.height / 2];");
    const int x = origin[0].get<int>() + static_cast<int>(centre[0].get<double>());
    const int y = origin[1].get<int>() + static_cast<int>(centre[1].get<double>());
    // One command, so that the keys follow the click as closely as a writer's would.
    xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 type --delay 8 -- " + kKeys);

    EXPECT_TRUE(product.wait_for(kPagePrelude + "return one('[data-screen=session] .ProseMirror')?.textContent === " +
                                     json(kKeys).dump() + ";",
                                 std::chrono::seconds(30)))
        << run("return one('.ProseMirror')?.textContent ?? 'no editor';") << run("return window.eventLog;");
    EXPECT_EQ(run("return window.blankFrames;"), 0);
    product.command({{"cmd", "close"}});
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace qs::testing
