// The file service's path check, run before anything is touched: where the path comes from, the
// ".." refusal, the base folder, and the scope test on the path with its links resolved.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/folders.h"
#include "core/gates.h"
#include "core/request.h"

namespace qs::services::fs {

struct FileOptions {
  std::optional<int> base_dir;
  bool recursive = false;  // mkdir
  bool create = true;      // writes: create the file when it is missing
  bool append = false;     // writes: add to the end instead of replacing
};

struct CheckedPath {
  std::filesystem::path requested;  // as joined below its base folder: what error texts name
  std::filesystem::path resolved;   // with symbolic links resolved: what is read or written
  FileOptions options;
};

/// The path text of a request: the argument record's `path`, or the percent-decoded `path`
/// header of a raw body.
[[nodiscard]] Result<std::string> request_path_text(const core::Request& request);

/// Reads the options: the argument record's `options`, or the JSON of the `options` header of a
/// raw body, where a missing or invalid header (the text "undefined" included) means defaults.
[[nodiscard]] FileOptions request_options(const core::Request& request);

/// A "file:" URL as a path; any other text unchanged. A one-letter scheme is a drive, not a URL.
[[nodiscard]] std::filesystem::path path_from_text(const std::string& text);

/// The whole check. `forbidden path: …`, the ".." text and the header texts as the page sees them.
[[nodiscard]] Result<CheckedPath> check_path(const core::Request& request, const core::AppFolders& folders,
                                             const core::FileScopeGate& scope);

}  // namespace qs::services::fs
