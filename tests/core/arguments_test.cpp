// Request arguments as the host takes them: nested no deeper than a request needs, and quoted in
// refusal texts in a few bytes, whatever the page sent.
#include <gtest/gtest.h>

#include <chrono>

#include "core/request.h"
#include "core/text.h"

namespace qs::core {
namespace {

using nlohmann::json;

std::string nested(std::size_t levels, const std::string& inside = "") {
  return std::string(levels, '[') + inside + std::string(levels, ']');
}

std::string repeated(const std::string& text, int times, const std::string& between = "") {
  std::string out;
  for (int i = 0; i < times; ++i) out += (i ? between : "") + text;
  return out;
}

struct ArgumentsCase {
  const char* name;
  std::string text;
  enum { Value, NotJson, TooDeep } outcome;
  friend void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }
};

class ParseArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArguments, TakesRefusesOrSaysNotJson) {
  const auto parsed = parse_arguments(GetParam().text);
  switch (GetParam().outcome) {
    case ArgumentsCase::Value:
      ASSERT_TRUE(parsed) << parsed.error().text;
      ASSERT_TRUE(*parsed);
      EXPECT_EQ(**parsed, json::parse(GetParam().text));
      break;
    case ArgumentsCase::NotJson:
      ASSERT_TRUE(parsed) << parsed.error().text;
      EXPECT_FALSE(*parsed);
      break;
    case ArgumentsCase::TooDeep:
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error().text, "the request arguments are nested deeper than 64 levels");
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseArguments,
    ::testing::Values(
        ArgumentsCase{"TheSaveDialogsRecord", R"({"options":{"defaultPath":"a.txt","filters":[{"name":"TXT","extensions":["txt"]}]}})",
                      ArgumentsCase::Value},
        ArgumentsCase{"SixtyFourLevels", nested(64), ArgumentsCase::Value},
        ArgumentsCase{"SixtyFiveLevels", nested(65), ArgumentsCase::TooDeep},
        ArgumentsCase{"ObjectsCountAsLevels", "{\"a\":" + nested(63, "{}") + "}", ArgumentsCase::TooDeep},
        ArgumentsCase{"DeepButCutShort", std::string(1000000, '['), ArgumentsCase::TooDeep},
        // Brackets inside strings are text, also after an escaped quote.
        ArgumentsCase{"BracketsInAString", "{\"path\":\"" + std::string(200, '[') + "\\\"" + std::string(200, '{') + "\"}",
                      ArgumentsCase::Value},
        ArgumentsCase{"ClosingBracketsFirst", "]]]]" + nested(60), ArgumentsCase::NotJson},
        ArgumentsCase{"Undefined", "undefined", ArgumentsCase::NotJson},
        ArgumentsCase{"Empty", "", ArgumentsCase::NotJson}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct ShortCase {
  const char* name;
  json value;
  std::string text;
  friend void PrintTo(const ShortCase& c, std::ostream* out) { *out << c.name; }
};

class ShortJson : public ::testing::TestWithParam<ShortCase> {};

TEST_P(ShortJson, QuotesWhatARefusalShows) { EXPECT_EQ(short_json(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Values, ShortJson,
    ::testing::Values(
        // Short values read as the whole value always did.
        ShortCase{"AText", "14", "\"14\""}, ShortCase{"ANegativeNumber", -18, "-18"},
        ShortCase{"ALargeNumber", 4294967310ull, "4294967310"}, ShortCase{"AFraction", 1.5, "1.5"},
        ShortCase{"Null", nullptr, "null"}, ShortCase{"ARecord", json::parse(R"({"a":[1,true],"b":{}})"), R"({"a":[1,true],"b":{}})"},
        ShortCase{"TextThatIsNotUtf8", std::string("caf\xE9"), "\"caf\xEF\xBF\xBD\""},
        // Long ones are cut at the limit, never inside a character.
        ShortCase{"ALongText", std::string(200, 'x'), "\"" + std::string(95, 'x') + "..."},
        ShortCase{"ALongTextOfTwoByteCharacters", repeated("\xC3\xA9", 100), "\"" + repeated("\xC3\xA9", 47) + "..."},
        ShortCase{"AnArrayOfManyMembers", json(std::vector<int>(1000, 7)), "[" + repeated("7", 48, ",") + "..."},
        ShortCase{"ADeepArray", json::parse(nested(5000)), std::string(96, '[') + "..."}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Walking stops at the limit: a value a million deep costs no more than a short one. (Building
// it takes the parser's time; quoting it takes almost none, where a recursive walk ends the
// process.)
TEST(ShortJsonOfAHugeValue, StopsAtTheLimit) {
  const json deep = json::parse(nested(1000000));
  EXPECT_EQ(short_json(deep), std::string(96, '[') + "...");
  EXPECT_EQ(short_json(deep, 4), "[[[[...");
}

// A log line quotes outside text: a line break or an escape sequence in it shows as \xHH, and
// every other byte (UTF-8 included) is left as it is.
TEST(ControlEscaped, KeepsOutsideTextOnOneLine) {
  EXPECT_EQ(control_escaped("plain caf\xC3\xA9"), "plain caf\xC3\xA9");
  EXPECT_EQ(control_escaped(std::string_view("a\nquillstreak: forged\r\x1B[2J\x7F\0z", 29)),
            "a\\x0Aquillstreak: forged\\x0D\\x1B[2J\\x7F\\x00z");
}

}  // namespace
}  // namespace qs::core
