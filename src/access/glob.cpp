/*
 * Compiles a pattern into a flat token list, with character classes stored apart and referenced by
 * index. Matching steps each token across the whole set of still reachable text positions. compile
 * uses the previous token to tell whether a "**" begins a segment, and crosses keeps "/" out of
 * single characters, classes and runs in path mode.
 */
#include "access/glob.h"

#include <algorithm>
#include <utility>

namespace qs::access {

// Ranges are inclusive, and a range written high to low matches nothing; negation flips the result
// only after every range is checked.
bool Glob::CharSet::contains(unsigned char c) const noexcept {
  bool hit = false;
  for (const auto& [lo, hi] : ranges) hit = hit || (lo <= c && c <= hi);
  return hit != negated;
}

// `at` enters on the "[" and leaves just past the "]"; in "[a-]" the "-" is followed by "]", so it
// is read as a member rather than a range.
bool Glob::parse_set(std::string_view p, std::size_t& at) {
  CharSet set;
  ++at;  // "["
  if (at < p.size() && p[at] == '!') {
    set.negated = true;
    ++at;
  }
  bool first = true;
  while (at < p.size() && (first || p[at] != ']')) {
    first = false;
    auto member = [&](unsigned char& out) {
      if (p[at] == '\\') {
        if (++at == p.size()) return false;
      }
      out = static_cast<unsigned char>(p[at++]);
      return true;
    };
    unsigned char lo = 0;
    if (!member(lo)) return false;
    unsigned char hi = lo;
    if (at + 1 < p.size() && p[at] == '-' && p[at + 1] != ']') {
      ++at;
      if (!member(hi)) return false;
    }
    set.ranges.emplace_back(lo, hi);
  }
  if (at == p.size()) return false;  // unclosed
  ++at;                              // "]"
  tokens_.push_back({Kind::Set, 0, static_cast<std::uint32_t>(sets_.size())});
  sets_.push_back(std::move(set));
  return true;
}

std::optional<Glob> Glob::compile(std::string_view p, GlobMode mode) {
  Glob g{std::string(p), mode};
  std::size_t at = 0;
  while (at < p.size()) {
    const char c = p[at];
    if (c == '\\') {
      if (at + 1 == p.size()) return std::nullopt;
      g.tokens_.push_back({Kind::Literal, p[at + 1]});
      at += 2;
    } else if (c == '?') {
      g.tokens_.push_back({Kind::One});
      ++at;
    } else if (c == '[') {
      if (!g.parse_set(p, at)) return std::nullopt;
    } else if (c != '*') {
      g.tokens_.push_back({Kind::Literal, c});
      ++at;
    } else {
      std::size_t stars = 0;
      while (at + stars < p.size() && p[at + stars] == '*') ++stars;
      const std::size_t end = at + stars;
      // In text mode a run of any length, "**" included, is one Run token; in path mode only a
      // single star is.
      if (mode == GlobMode::Text || stars == 1) {
        g.tokens_.push_back({Kind::Run});
      } else {
        const bool starts_segment = g.tokens_.empty() || g.tokens_.back().kind == Kind::Segments ||
                                    (g.tokens_.back().kind == Kind::Literal && g.tokens_.back().ch == '/');
        if (stars != 2 || !starts_segment) return std::nullopt;
        if (end == p.size()) {
          g.tokens_.push_back({g.tokens_.empty() ? Kind::Anything : Kind::Below});
        } else if (p[end] == '/') {
          g.tokens_.push_back({Kind::Segments});
          // The "/" is consumed with the stars, so Segments stands for it too and zero segments
          // can match.
          at = end + 1;
          continue;
        } else {
          return std::nullopt;
        }
      }
      at = end;
    }
  }
  return g;
}

// One pass per token over the set of text positions reachable so far, so the cost is
// tokens x length whatever the pattern; backtracking would be exponential on "*a*a*a…b".
bool Glob::matches(std::string_view s) const {
  const std::size_t n = s.size();
  std::vector<char> cur(n + 1, 0);
  std::vector<char> next(n + 1, 0);
  cur[0] = 1;
  for (const Token& t : tokens_) {
    std::fill(next.begin(), next.end(), 0);
    bool any = false;
    switch (t.kind) {
      case Kind::Literal:
        for (std::size_t i = 0; i < n; ++i) next[i + 1] = cur[i] && s[i] == t.ch;
        break;
      case Kind::One:
        for (std::size_t i = 0; i < n; ++i) next[i + 1] = cur[i] && crosses(s[i]);
        break;
      case Kind::Set:
        for (std::size_t i = 0; i < n; ++i)
          next[i + 1] = cur[i] && crosses(s[i]) && sets_[t.set_id].contains(static_cast<unsigned char>(s[i]));
        break;
      case Kind::Run: {
        bool open = false;
        for (std::size_t i = 0; i <= n; ++i) {
          open = cur[i] || (open && i > 0 && crosses(s[i - 1]));
          next[i] = open;
        }
        break;
      }
      case Kind::Segments: {
        // "**/": whatever was consumed since a reachable position must end with "/".
        bool seen = false;
        for (std::size_t i = 0; i <= n; ++i) {
          next[i] = cur[i] || (seen && i > 0 && s[i - 1] == '/');
          seen = seen || cur[i];
        }
        break;
      }
      case Kind::Anything: {
        bool seen = false;
        for (std::size_t i = 0; i <= n; ++i) {
          seen = seen || cur[i];
          next[i] = seen;
        }
        break;
      }
      case Kind::Below: {
        // Trailing "**" after "/": at least one more character, anything at all.
        bool seen = false;
        for (std::size_t i = 0; i <= n; ++i) {
          next[i] = seen;
          seen = seen || cur[i];
        }
        break;
      }
    }
    for (const char v : next) any = any || v;
    // Once no position is reachable, no later token can create one, so the match fails early.
    if (!any) return false;
    cur.swap(next);
  }
  return cur[n] != 0;
}

std::string escape_glob(std::string_view literal) {
  std::string out;
  out.reserve(literal.size());
  for (const char c : literal) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace qs::access
