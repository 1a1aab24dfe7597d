// The seams through which the framework and its services ask the access rules. The access
// library provides the real implementations; nothing here knows how rules are stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/request.h"

namespace qs::core {

class RequestGate {
 public:
  virtual ~RequestGate() = default;
  /// Nothing when the request may go on; otherwise the refusal the page receives.
  [[nodiscard]] virtual std::optional<Error> check(const std::string& command, const Caller& caller) const = 0;
};

class FileScopeGate {
 public:
  virtual ~FileScopeGate() = default;
  /// Whether an absolute, normalised path may be touched by a file command.
  [[nodiscard]] virtual bool admits(const std::filesystem::path& path) const = 0;
  /// Grants for the rest of the run: exactly one file, or a folder (recursively or not).
  virtual void allow_file(const std::filesystem::path& path) = 0;
  virtual void allow_directory(const std::filesystem::path& path, bool recursive) = 0;
};

class UrlGate {
 public:
  virtual ~UrlGate() = default;
  [[nodiscard]] virtual bool admits(std::string_view url) const = 0;
};

}  // namespace qs::core
