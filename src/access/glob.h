// Glob patterns for labels, URLs and file paths.
//
// Syntax, in both modes:
//   ?        one character
//   *        any run of characters (possibly empty)
//   [abc]    one of the listed characters; ranges as in [a-z]; [!abc] negates; a "]" right after
//            "[" or "[!" is a member; "\" escapes a member
//   \c       the character c itself (how exact-path grants neutralise *, ?, [ and \)
// Matching is byte for byte and case-sensitive.
//
// GlobMode::Path treats "/" as the only separator (this build's paths are POSIX): "?", "*" and
// classes never match "/"; "**" is allowed only as a whole segment: "**/" matches any number of
// leading segments, including none ("a/**/b" matches "a/b" and "a/x/y/b"), a trailing "/**"
// matches everything below the folder but not the folder itself ("$APPDATA/**" admits
// "$APPDATA/x" at any depth, never "$APPDATA"), and a lone "**" matches every path. Paths are
// expected absolute and normalised; the matcher gives "." and ".." no meaning of their own.
//
// GlobMode::Text has no separator: "*" (and "**") crosses "/", so "https://*" matches every
// https address. Used for window labels and link addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qs::access {

enum class GlobMode : std::uint8_t { Path, Text };

class Glob {
 public:
  /// Nothing when the pattern is malformed: an unclosed class, a trailing "\", or in path mode a
  /// "**" that is not a whole segment.
  [[nodiscard]] static std::optional<Glob> compile(std::string_view pattern, GlobMode mode);

  [[nodiscard]] bool matches(std::string_view text) const;
  [[nodiscard]] const std::string& pattern() const noexcept { return pattern_; }
  [[nodiscard]] GlobMode mode() const noexcept { return mode_; }

 private:
  enum class Kind : std::uint8_t { Literal, One, Run, Segments, Below, Anything, Set };
  struct Token {
    Kind kind;
    char ch = 0;               // literal
    std::uint32_t set_id = 0;  // set
  };
  struct CharSet {
    bool negated = false;
    std::vector<std::pair<unsigned char, unsigned char>> ranges;
    [[nodiscard]] bool contains(unsigned char c) const noexcept;
  };

  Glob(std::string pattern, GlobMode mode) : pattern_(std::move(pattern)), mode_(mode) {}
  [[nodiscard]] bool parse_set(std::string_view pattern, std::size_t& at);
  [[nodiscard]] bool crosses(char c) const noexcept { return mode_ == GlobMode::Text || c != '/'; }

  std::string pattern_;
  GlobMode mode_;
  std::vector<Token> tokens_;
  std::vector<CharSet> sets_;
};

/// The pattern that matches exactly `literal` (every pattern character escaped).
[[nodiscard]] std::string escape_glob(std::string_view literal);

}  // namespace qs::access
