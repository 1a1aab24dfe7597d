// The file service's side of the rule scopes: path patterns over the application's folders.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "access/glob.h"
#include "access/rules_model.h"

namespace qs::access {

/// The application's own folders, absolute; an empty path is a folder the system could not name,
/// and the patterns over it admit nothing.
struct FolderMap {
  std::filesystem::path app_config;      // $APPCONFIG
  std::filesystem::path app_data;        // $APPDATA
  std::filesystem::path app_local_data;  // $APPLOCALDATA
  std::filesystem::path app_cache;       // $APPCACHE
  std::filesystem::path app_log;         // $APPLOG
};

/// The file service's entry type of a scope: its {"path": pattern} values (a bare text counts
/// too) with the folder variables still in them. The patterns form sets, so a value that stands
/// twice in the rules counts once.
struct PathPatterns {
  std::set<std::string> allow;
  std::set<std::string> deny;

  [[nodiscard]] static PathPatterns from_scope(const Scope& scope);
};

/// A pattern with its leading folder variable ("$APPDATA/**") replaced by the folder, whose own
/// characters are escaped so that a folder named "a[1]" matches only itself. Nothing when the
/// variable is unknown or its folder is empty. A pattern without a variable is returned as is.
[[nodiscard]] std::optional<std::string> expand_folder_variable(std::string_view pattern, const FolderMap& folders);

/// "/a/b/" and "/a/b" name the same folder; scopes and checks use the form without the trailing
/// separator (the root stays "/").
[[nodiscard]] std::string without_trailing_separator(std::string_view path);

/// Patterns expanded and compiled once.
class CompiledPathScope {
 public:
  CompiledPathScope() = default;
  CompiledPathScope(const PathPatterns& patterns, const FolderMap& folders);

  [[nodiscard]] bool allows(std::string_view path) const;
  [[nodiscard]] bool forbids(std::string_view path) const;

 private:
  std::vector<Glob> allow_;
  std::vector<Glob> deny_;
};

}  // namespace qs::access
