/*
 * Tests the Glob matcher in its two modes. In Path mode "*", "?" and classes never cross a "/",
 * and "**" must form a whole segment, matching any number of segments including none when followed
 * by "/". In Text mode "*" matches across "/" and "**" may stand anywhere. Malformed patterns make
 * compile() return an empty result, and escape_glob turns any text into a pattern that matches
 * only that text.
 */
#include "access/glob.h"

#include <gtest/gtest.h>

#include <string>

namespace qs::access {
namespace {

// One pattern and text pair and whether they are expected to match; shared by both parameterised
// suites.
struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

std::ostream& operator<<(std::ostream& os, const GlobCase& c) {
  return os << '"' << c.pattern << "\" vs \"" << c.text << '"';
}

class PathGlob : public testing::TestWithParam<GlobCase> {};

// Every pattern in the table must compile; the ASSERT stops the case before an empty glob is used.
TEST_P(PathGlob, Matches) {
  const auto glob = Glob::compile(GetParam().pattern, GlobMode::Path);
  ASSERT_TRUE(glob);
  EXPECT_EQ(glob->matches(GetParam().text), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathGlob,
    testing::Values(
        // The folder variable alone: the folder itself only.
        GlobCase{"/d/app", "/d/app", true}, GlobCase{"/d/app", "/d/app/x", false},
        // A trailing "/**": everything below, at any depth, but not the folder.
        GlobCase{"/d/app/**", "/d/app/x", true}, GlobCase{"/d/app/**", "/d/app/q/settings.json", true},
        GlobCase{"/d/app/**", "/d/app/a/b/c/d", true}, GlobCase{"/d/app/**", "/d/app/.hidden", true},
        GlobCase{"/d/app/**", "/d/app", false}, GlobCase{"/d/app/**", "/d/app/", false},
        GlobCase{"/d/app/**", "/d/application/x", false}, GlobCase{"/d/app/**", "/d/app-evil/x", false},
        GlobCase{"/d/app/**", "/d/ap", false},
        // "*" stays within one segment.
        GlobCase{"/d/*", "/d/x", true}, GlobCase{"/d/*", "/d/", true}, GlobCase{"/d/*", "/d/x/y", false},
        GlobCase{"/d/*.json", "/d/stats.json", true}, GlobCase{"/d/*.json", "/d/q/stats.json", false},
        GlobCase{"/d/*/*.txt", "/d/q/a.txt", true}, GlobCase{"*", "/x", false},
        // "**/" in the middle: none or any number of segments.
        GlobCase{"/a/**/b", "/a/b", true}, GlobCase{"/a/**/b", "/a/x/b", true},
        GlobCase{"/a/**/b", "/a/x/y/b", true}, GlobCase{"/a/**/b", "/a/xb", false},
        GlobCase{"**/b", "/x/b", true}, GlobCase{"**/b", "b", true}, GlobCase{"**", "/any/where", true},
        // "?" and classes: one character, never the separator.
        GlobCase{"/d/?.txt", "/d/a.txt", true}, GlobCase{"/d/?.txt", "/d/ab.txt", false},
        GlobCase{"/d?x", "/d/x", false}, GlobCase{"/d/[abc].txt", "/d/b.txt", true},
        GlobCase{"/d/[abc].txt", "/d/d.txt", false}, GlobCase{"/d/[a-c]", "/d/c", true},
        GlobCase{"/d/[!a-c]", "/d/c", false}, GlobCase{"/d/[!a-c]", "/d/z", true},
        GlobCase{"/d[!a]x", "/d/x", false}, GlobCase{"/d/[]]", "/d/]", true}, GlobCase{"/d/[a-]", "/d/-", true},
        GlobCase{"/d/[\\!]", "/d/!", true},
        // Escapes make pattern characters literal.
        GlobCase{"/d/a\\*b", "/d/a*b", true}, GlobCase{"/d/a\\*b", "/d/axb", false},
        GlobCase{"/d/\\[1\\]", "/d/[1]", true}, GlobCase{"/d/\\[1\\]", "/d/1", false},
        GlobCase{"/d/\\?", "/d/x", false}, GlobCase{"/d/a\\\\b", "/d/a\\b", true},
        // Case-sensitive, byte for byte.
        GlobCase{"/d/App", "/d/app", false}, GlobCase{"/d/\xc3\xa9*", "/d/\xc3\xa9t\xc3\xa9", true}));

class TextGlob : public testing::TestWithParam<GlobCase> {};

TEST_P(TextGlob, Matches) {
  const auto glob = Glob::compile(GetParam().pattern, GlobMode::Text);
  ASSERT_TRUE(glob);
  EXPECT_EQ(glob->matches(GetParam().text), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextGlob,
                         testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "main2", false},
                                         GlobCase{"main", "Main", false}, GlobCase{"main*", "main-2", true},
                                         GlobCase{"https://*", "https://a.example/x/y?q#f", true},
                                         GlobCase{"https://*", "http://a.example/", false},
                                         GlobCase{"a**b", "a/x/b", true}, GlobCase{"?/?", "a/b", true},
                                         GlobCase{"*a*b", "xaxaxb", true}, GlobCase{"*a*b", "xaxaxc", false},
                                         GlobCase{"", "", true}, GlobCase{"", "x", false}));

// Refused in Path mode: unclosed classes, a trailing backslash, and "**" joined to other
// characters in one segment; the same "/d/a**" compiles in Text mode.
TEST(Glob, RefusesMalformedPatterns) {
  for (const char* bad : {"/d/[abc", "/d/a\\", "/d/a**", "/d/**b", "/d/***", "[!", "/d/[a-\\"})
    EXPECT_FALSE(Glob::compile(bad, GlobMode::Path)) << bad;
  EXPECT_TRUE(Glob::compile("/d/a**", GlobMode::Text));
}

TEST(Glob, EscapedTextMatchesExactlyItself) {
  // Each literal holds pattern characters; its escaped form must match the literal but neither a
  // longer nor a shorter text.
  for (const std::string literal : {"/home/u/a[1].txt", "/x/*?\\]", "/tmp/[!x]-**", "plain"}) {
    const auto glob = Glob::compile(escape_glob(literal), GlobMode::Path);
    ASSERT_TRUE(glob) << literal;
    EXPECT_TRUE(glob->matches(literal)) << literal;
    EXPECT_FALSE(glob->matches(literal + "x")) << literal;
    EXPECT_FALSE(glob->matches(literal.substr(0, literal.size() - 1))) << literal;
  }
  // Escaped brackets form no class, so the escaped name does not match a1.txt.
  EXPECT_FALSE(Glob::compile(escape_glob("/home/u/a[1].txt"), GlobMode::Path)->matches("/home/u/a1.txt"));
}

}  // namespace
}  // namespace qs::access
