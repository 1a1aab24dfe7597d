/*
 * Compiles a scope's allow and deny values into text-mode globs once, in from_scope. allows and
 * forbids each lower-case the address's scheme and report whether any glob of their list matches
 * it, so an empty list matches nothing.
 */
#include "access/url_scope.h"

#include <algorithm>

namespace qs::access {
namespace {

std::vector<Glob> compile_urls(const std::vector<nlohmann::json>& values) {
  std::vector<Glob> out;
  for (const auto& value : values) {
    // Entries that are not objects with a string "url" are skipped, and patterns Glob::compile
    // rejects are dropped, so neither admits anything.
    if (!value.is_object() || !value.contains("url") || !value.at("url").is_string()) continue;
    if (auto glob = Glob::compile(value.at("url").get<std::string>(), GlobMode::Text)) out.push_back(std::move(*glob));
  }
  return out;
}

// "MAILTO:x" and "mailto:x" are the same address; only the scheme is folded.
std::string fold_scheme(std::string_view url) {
  std::string out(url);
  const auto colon = out.find(':');
  if (colon == std::string::npos) return out;
  // Only bytes before the first colon are lowered; any other byte there means there is no scheme,
  // so "a b:C" comes back unchanged.
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = out[i];
    const bool scheme_char = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '+' || c == '-' || c == '.';
    if (!scheme_char) return std::string(url);
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool any_matches(const std::vector<Glob>& globs, std::string_view url) {
  const std::string folded = fold_scheme(url);
  return std::any_of(globs.begin(), globs.end(), [&](const Glob& g) { return g.matches(folded); });
}

}  // namespace

UrlScope UrlScope::from_scope(const Scope& scope) {
  UrlScope out;
  out.allow_ = compile_urls(scope.allow);
  out.deny_ = compile_urls(scope.deny);
  return out;
}

bool UrlScope::allows(std::string_view url) const { return any_matches(allow_, url); }
bool UrlScope::forbids(std::string_view url) const { return any_matches(deny_, url); }

std::string url_not_allowed_text(std::string_view url) { return "Not allowed to open url " + std::string(url); }

}  // namespace qs::access
