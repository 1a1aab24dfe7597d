// The product as a user starts it: one window, its title and size, the page served from the
// executable itself, the frame in the theme's colour, and the exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "driver/product_process.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;

class Product : public ::testing::Test {
 protected:
  void SetUp() override { root = make_temp_dir("quillstreak-window"); }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(Product, OpensOneWindowServesThePageFromItselfAndExitsWithZeroOnClose) {
  // A copy of the executable alone in an empty folder, started from there: nothing of ui/ is near.
  const fs::path alone = root / "bin";
  fs::create_directories(alone);
  fs::copy_file(product_executable(), alone / "quillstreak");
  ProductProcess product({alone / "quillstreak", root / "home", alone, {}, {}});
  product.wait_until_ready();

  const auto windows = product.command({{"cmd", "windows"}})["value"];
  ASSERT_EQ(windows.size(), 1u) << windows;
  EXPECT_EQ(windows[0]["title"], "quillstreak");
  EXPECT_EQ(windows[0]["content"], nlohmann::json::array({1280, 900}));
  EXPECT_EQ(windows[0]["uri"], "quillstreak://localhost/index.html");
  EXPECT_EQ(windows[0]["icon"], nlohmann::json::array({32, 32, true}));

  EXPECT_EQ(product.eval("return document.title;"), "QuillStreak");
  EXPECT_EQ(product.eval("return document.documentElement.lang;"), "en");
  EXPECT_EQ(product.eval("return document.getElementById('root').childElementCount > 0;"), true);
  EXPECT_TRUE(product.wait_for(
      "return getComputedStyle(document.body).fontSize === '15px' && document.documentElement.dataset.theme === 'light';"));
  // The page asks for its frame colour at its first drawing.
  bool painted = false;
  for (int i = 0; i < 100 && !painted; ++i) {
    painted = product.command({{"cmd", "frame_color"}})["value"] == "#FFFFFF";
    if (!painted) product.eval("await new Promise((r) => setTimeout(r, 50)); return true;");
  }
  EXPECT_TRUE(painted);

  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
}

TEST_F(Product, WithoutADisplayEndsWith101AndShowsNothing) {
  ProductProcess product({{}, root / "home", {}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 101);
}

}  // namespace
}  // namespace qs::testing
