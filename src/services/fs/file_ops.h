// The file operations behind the service's commands, each on a checked path: opened below its
// granted folder with no link followed on the way. Only regular files with one name are read or
// written. Each error text names the operation, the path and the system's error.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "base/error.h"
#include "core/request.h"
#include "services/fs/path_check.h"

namespace qs::services::fs {

/// The largest file a read answers with: the same as the largest body, so that whatever the page
/// wrote it can read back. The file's own size is not trusted for the buffer: reading stops one
/// byte past the limit.
inline constexpr std::size_t kMaxReadBytes = core::kMaxBodyBytes;

[[nodiscard]] Result<std::vector<std::uint8_t>> read_whole_file(const CheckedPath& path);

/// Creates the folder (and with `recursive` every missing folder above it, the granted folder's
/// own included); a folder that already exists is no error. The folder that holds each created
/// one is flushed, so a new folder survives a power cut together with its first file.
[[nodiscard]] std::optional<Error> make_directory(const CheckedPath& path, bool recursive);

/// Replaces the file's content with `bytes` so that readers only ever see the old content or the
/// new one: the bytes go to a temporary file in the same folder, which is flushed to disk and
/// then renamed over the target. An interrupted or failed write leaves the previous file whole.
/// Where the folder forbids new files but the file itself is writable, the file is rewritten in
/// place instead (not atomically). The folder must exist. With `create` false a missing file is
/// an error; with `append` the bytes are added to the end in place.
[[nodiscard]] std::optional<Error> write_whole_file(const CheckedPath& path, std::span<const std::uint8_t> bytes,
                                                    bool create, bool append);

/// Gives a file (or any entry but a folder) a new name, never replacing what the new name
/// already holds; both folders are flushed.
[[nodiscard]] std::optional<Error> rename_entry(const CheckedPath& from, const CheckedPath& to);

/// Whether `name` is one of the temporary names that writes use.
[[nodiscard]] bool is_temporary_name(std::string_view name);

/// Removes, below `folder` (not following links, at most `depth` folders down, skipping the
/// folders in `skip`), the temporary files that writes left behind when they were cut short and
/// that were last changed before `before`. Answers how many it removed.
std::size_t sweep_temporaries(const std::filesystem::path& folder, std::chrono::system_clock::time_point before,
                              int depth, std::span<const std::filesystem::path> skip);

}  // namespace qs::services::fs
