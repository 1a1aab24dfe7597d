/*
 * Checks parse_hex_color against a table of texts, and checks that set_window_colors paints only
 * for texts that parse. Expected values keep red in the low byte: "#1E1D1B" gives 0x001B1D1E. The
 * table pins the cases: repeated leading '#' are skipped, digits past six are ignored, three
 * digits give nothing, and a pair that is not hex gives zero.
 */
#include <gtest/gtest.h>

#include "app/window_colors.h"

namespace qs {
namespace {

struct HexCase {
  const char* text;
  std::optional<std::uint32_t> colorref;
};

class ParseHexColor : public ::testing::TestWithParam<HexCase> {};

// The whole optional is compared, so nothing and a colour of zero are told apart.
TEST_P(ParseHexColor, GivesTheColourOrNothing) { EXPECT_EQ(parse_hex_color(GetParam().text), GetParam().colorref); }

// Names are "caseN" because the texts hold characters that test names cannot.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseHexColor,
    ::testing::Values(HexCase{"#1E1D1B", 0x001B1D1Eu}, HexCase{"#FFFFFF", 0x00FFFFFFu}, HexCase{"1E1D1B", 0x001B1D1Eu},
                      HexCase{"##1E1D1B", 0x001B1D1Eu}, HexCase{"#FFF", std::nullopt}, HexCase{"", std::nullopt},
                      HexCase{"######", std::nullopt}, HexCase{"#1E1D1B80", 0x001B1D1Eu},
                      HexCase{"#GG1D1B", 0x001B1D00u}, HexCase{"#+F1D1B", 0x001B1D0Fu},
                      HexCase{"#1e1d1b", 0x001B1D1Eu}, HexCase{"#FaF4e4", 0x00E4F4FAu},
                      // "é" is two bytes: the cut leaves the red pair holding half a character.
                      HexCase{"#\xC3\xA9" "1D1B", 0x001B1D00u}, HexCase{"#1\xC3\xA9" "D1B", 0x001B0000u},
                      HexCase{"#++1D1B", 0x001B1D00u}, HexCase{"#-11D1B", 0x001B1D00u}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

class RecordingWindow final : public platform::Window {
 public:
  const std::string& label() const override { return label_; }
  // It aborts, so if set_window_colors reached the web view, the test would die instead of
  // passing.
  platform::WebView& web_view() const override { std::abort(); }
  bool set_frame_color(platform::MainThread, std::uint32_t colorref) override {
    painted.push_back(colorref);
    return true;
  }
  void close(platform::MainThread) override {}
  void destroy(platform::MainThread) override {}
  void present(platform::MainThread) override {}
  bool is_open() const override { return true; }
  std::vector<std::uint32_t> painted;

 private:
  std::string label_ = "main";
};


TEST(SetWindowColors, PaintsOnlyWhenTheTextParses) {
  RecordingWindow window;
  const auto main = platform::MainThread::adopt();
  set_window_colors(main, window, "#1E1D1B");
  set_window_colors(main, window, "#FFF");
  set_window_colors(main, window, "#GG1D1B");
  // "#FFF" paints nothing, while "#GG1D1B" still parses to 0x001B1D00, so there are two entries.
  EXPECT_EQ(window.painted, (std::vector<std::uint32_t>{0x001B1D1Eu, 0x001B1D00u}));
}

}  // namespace
}  // namespace qs
