/*
 * Decides whether the file service may touch a path. The path must first be absolute, with no
 * empty, "." or ".." segment. Then any deny pattern from the runtime scope, the "fs" global scope
 * or an admitting entry's command scope refuses it; otherwise any allow pattern from those same
 * three admits it. The global scope is compiled once at construction, while command scopes are
 * compiled again on every call.
 */
#include "access/file_access.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qs::access {
namespace {

constexpr std::string_view kFileService = "fs";

// Walks the segments after the leading "/": "/a/b" yields "a" and "b" and passes, while "/a//b"
// and "/" itself both reach an empty segment and fail.
bool is_plain_absolute(std::string_view path) {
  if (!path.starts_with('/')) return false;
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    const auto segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    start = end + 1;
  }
  return true;
}

CompiledPathScope compile_global(const AccessRules& rules, const FolderMap& folders) {
  const auto patterns = rules.global_scope_as<PathPatterns>(kFileService);
  return patterns ? CompiledPathScope(*patterns, folders) : CompiledPathScope();
}

}  // namespace

FileAccess::FileAccess(const AccessRules& rules, FolderMap folders, const RuntimeFileScope& runtime)
    : rules_(rules), folders_(std::move(folders)), runtime_(runtime), global_(compile_global(rules_, folders_)) {}

bool FileAccess::admits(const std::filesystem::path& path, std::span<const RuleEntry* const> admitting) const {
  const std::string p = without_trailing_separator(path.native());
  if (!is_plain_absolute(p)) return false;

  std::vector<CompiledPathScope> command_scopes;
  for (const RuleEntry* entry : admitting) {
    if (!entry->scope_id) continue;
    if (const auto patterns = rules_.command_scope_as<PathPatterns>(*entry->scope_id))
      command_scopes.emplace_back(*patterns, folders_);
  }

  bool forbidden = runtime_.is_forbidden(p) || global_.forbids(p);
  for (const auto& scope : command_scopes) forbidden = forbidden || scope.forbids(p);
  if (forbidden) return false;
  if (runtime_.is_allowed(p) || global_.allows(p)) return true;
  return std::any_of(command_scopes.begin(), command_scopes.end(), [&](const auto& scope) { return scope.allows(p); });
}

std::string forbidden_path_text(std::string_view path) { return "forbidden path: " + std::string(path); }

}  // namespace qs::access
