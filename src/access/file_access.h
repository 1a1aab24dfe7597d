// The file service's path check: may this absolute path be read or written?
//
// Forbidden by the runtime scope or the rule scope: refused. Otherwise allowed by either:
// admitted. Otherwise refused; the service then answers with forbidden_path_text(path).
//
// The rule scope is the "fs" global scope (converted once and compiled with the folders when
// the FileAccess is made) plus the command scopes of the request's admitting entries.
// The service normalises the path before it asks; as a second line, a path that is not absolute
// or still holds an empty, "." or ".." segment is refused here, since a glob such as
// "$APPDATA/**" would otherwise match "$APPDATA/../elsewhere" by its text, and a deny pattern
// "$APPDATA/webview/**" would miss "$APPDATA//webview/x".
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "access/access_rules.h"
#include "access/path_scope.h"
#include "access/runtime_file_scope.h"

namespace qs::access {

class FileAccess {
 public:
  /// Keeps references to `rules` and `runtime`, which must outlive it.
  FileAccess(const AccessRules& rules, FolderMap folders, const RuntimeFileScope& runtime);

  [[nodiscard]] bool admits(const std::filesystem::path& path, std::span<const RuleEntry* const> admitting = {}) const;
  [[nodiscard]] const FolderMap& folders() const noexcept { return folders_; }

 private:
  const AccessRules& rules_;
  FolderMap folders_;
  const RuntimeFileScope& runtime_;
  CompiledPathScope global_;
};

/// "forbidden path: " followed by the path.
[[nodiscard]] std::string forbidden_path_text(std::string_view path);

}  // namespace qs::access
