/*
 * Turns scope values into path pattern sets and compiles them against the application's folders. A
 * leading folder variable is replaced by its escaped folder, then each pattern is compiled in path
 * mode. A pattern whose variable is unknown, whose folder is empty or which does not compile is
 * dropped without notice, so it neither allows nor denies anything.
 */
#include "access/path_scope.h"

#include <algorithm>
#include <utility>

namespace qs::access {
namespace {

// Values that are neither a text nor an object with a text "path" are ignored.
void read_paths(const std::vector<nlohmann::json>& values, std::set<std::string>& out) {
  for (const auto& value : values) {
    if (value.is_string()) {
      out.insert(value.get<std::string>());
    } else if (value.is_object() && value.contains("path") && value.at("path").is_string()) {
      out.insert(value.at("path").get<std::string>());
    }
  }
}

const std::filesystem::path* folder_for(std::string_view variable, const FolderMap& f) {
  if (variable == "$APPCONFIG") return &f.app_config;
  if (variable == "$APPDATA") return &f.app_data;
  if (variable == "$APPLOCALDATA") return &f.app_local_data;
  if (variable == "$APPCACHE") return &f.app_cache;
  if (variable == "$APPLOG") return &f.app_log;
  return nullptr;
}

std::vector<Glob> compile_all(const std::set<std::string>& patterns, const FolderMap& folders) {
  std::vector<Glob> out;
  for (const auto& pattern : patterns) {
    const auto expanded = expand_folder_variable(pattern, folders);
    if (!expanded) continue;
    if (auto glob = Glob::compile(*expanded, GlobMode::Path)) out.push_back(std::move(*glob));
  }
  return out;
}

bool any_matches(const std::vector<Glob>& globs, std::string_view path) {
  return std::any_of(globs.begin(), globs.end(), [&](const Glob& g) { return g.matches(path); });
}

}  // namespace

PathPatterns PathPatterns::from_scope(const Scope& scope) {
  PathPatterns out;
  read_paths(scope.allow, out.allow);
  read_paths(scope.deny, out.deny);
  return out;
}

std::optional<std::string> expand_folder_variable(std::string_view pattern, const FolderMap& folders) {
  if (!pattern.starts_with('$')) return std::string(pattern);
  // The variable runs up to the first "/", so "$APPDATA" alone is the whole pattern and
  // "$APPDATAX/a" names no folder.
  const auto end = pattern.find('/');
  const auto* folder = folder_for(pattern.substr(0, end), folders);
  if (folder == nullptr || folder->empty()) return std::nullopt;
  const std::string base = without_trailing_separator(folder->native());
  std::string out = escape_glob(base);
  if (end != std::string_view::npos) {
    // The root folder already ends with the separator that the pattern's rest begins with.
    out.append(base == "/" ? pattern.substr(end + 1) : pattern.substr(end));
  }
  return out;
}

std::string without_trailing_separator(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return std::string(path);
}

CompiledPathScope::CompiledPathScope(const PathPatterns& patterns, const FolderMap& folders)
    : allow_(compile_all(patterns.allow, folders)), deny_(compile_all(patterns.deny, folders)) {}

bool CompiledPathScope::allows(std::string_view path) const { return any_matches(allow_, path); }

bool CompiledPathScope::forbids(std::string_view path) const { return any_matches(deny_, path); }

}  // namespace qs::access
