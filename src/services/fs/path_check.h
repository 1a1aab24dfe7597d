// The file service's path check, run before anything is touched: where the path comes from
// (argument record or header), the refusals of the path's text (NUL bytes, "..", lengths, file
// URLs naming a host), the base folder, and the scope test on the requested path. The check is
// of what the page names, by its text; the writer's own links below the granted folders are
// followed afterwards as a plain open follows them.
#pragma once

#include <climits>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "core/folders.h"
#include "core/gates.h"
#include "core/request.h"

namespace qs::services::fs {

/// The longest path the system can open, without its terminating NUL, and the longest name.
inline constexpr std::size_t kMaxPathBytes = PATH_MAX - 1;
inline constexpr std::size_t kMaxNameBytes = NAME_MAX;

struct FileOptions {
  std::optional<int> base_dir;
  bool recursive = false;  // mkdir
  bool create = true;      // writes: create the file when it is missing
  bool append = false;     // writes: add to the end instead of replacing
};

struct CheckedPath {
  std::filesystem::path shown;  // as joined below its base folder: what answers name
  std::filesystem::path path;   // absolute and lexically normal: what the scope admitted
};

/// The path text of a single-path request: the argument record's `path`, or the percent-decoded
/// `path` header of a raw body.
[[nodiscard]] Result<std::string> request_path_text(const core::Request& request);

/// The options of a single-path request: the argument record's `options`, or the JSON of the
/// `options` header of a raw body, where a missing or invalid header (the text "undefined"
/// included) means the defaults. A base folder that is not one of the known codes is refused.
[[nodiscard]] Result<FileOptions> request_options(const core::Request& request);

/// A base-folder member of an options record: nothing when absent or null; refused unless it
/// is a whole number that names a base folder.
[[nodiscard]] Result<std::optional<int>> base_dir_member(const nlohmann::json& options, const char* name);

/// The whole check of one path text below an optional base folder. The ".." refusal, "forbidden
/// path: …" and the header texts are the ones the page has always seen.
[[nodiscard]] Result<CheckedPath> check_path(const std::string& text, std::optional<int> base_dir,
                                             const core::AppFolders& folders, const core::FileScopeGate& scope,
                                             const core::Admission* admission);

}  // namespace qs::services::fs
