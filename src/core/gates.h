// The seams through which the framework and its services ask the access rules. The access
// library provides the real implementations; nothing here knows how rules are stored.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core/caller.h"

namespace qs::core {

/// What admitted a request, as the rules recorded it. The framework carries it with the request
/// and hands it back to the scope gates, so that the scopes of the admitting rules bound what the
/// command may touch; only the gates look inside.
class Admission {
 public:
  virtual ~Admission() = default;
};

class RequestGate {
 public:
  virtual ~RequestGate() = default;
  /// The request's admission (null for a command the rules do not cover), or the refusal the
  /// page receives.
  [[nodiscard]] virtual Result<std::shared_ptr<const Admission>> check(const std::string& command,
                                                                       const Caller& caller) const = 0;
};

class FileScopeGate {
 public:
  virtual ~FileScopeGate() = default;
  /// Whether a file command so admitted may touch this absolute, lexically normal path. The path
  /// is judged by its text, as the page named it: links that stand inside the granted folders
  /// are the writer's own layout, and the command follows them as a plain open would.
  [[nodiscard]] virtual bool admits(const std::filesystem::path& path, const Admission* admission) const = 0;
  /// Grants for the rest of the run: exactly one file, or a folder (recursively or not).
  virtual void allow_file(const std::filesystem::path& path) = 0;
  virtual void allow_directory(const std::filesystem::path& path, bool recursive) = 0;
  /// A folder no file command may touch, whatever the grants above it admit.
  virtual void forbid_directory(const std::filesystem::path& path) = 0;
};

class UrlGate {
 public:
  virtual ~UrlGate() = default;
  [[nodiscard]] virtual bool admits(std::string_view url, const Admission* admission) const = 0;
};

}  // namespace qs::core
