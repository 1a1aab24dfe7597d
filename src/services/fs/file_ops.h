// The file operations behind the service's commands, each on a checked path. Links that stand
// in the writer's folders are followed as a plain open follows them; only regular files are read
// or written. Each error text names the operation, the path and the system's error.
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

/// Creates the folder (and with `recursive` every missing folder above it); a folder that
/// already exists is no error. The folder that holds each created one is flushed, so a new
/// folder survives a power cut together with its first file.
[[nodiscard]] std::optional<Error> make_directory(const CheckedPath& path, bool recursive);

/// Replaces the file's content with `bytes` so that readers only ever see the old content or the
/// new one: the bytes go to a temporary file in the file's own folder (for a link, the folder of
/// the file it leads to, and the link stays), which is flushed to disk and then renamed over the
/// file. An interrupted or failed write leaves the previous file whole; where no temporary can be
/// made beside the file, the write fails and the file is left as it was. A file its owner may not
/// write is refused as opening it for writing would refuse it. A file with further names (hard
/// links) gets a name of its own: the other names keep the earlier content, and one line on
/// standard error says so. The folder must exist. With `create` false a missing file is an error;
/// with `append` the bytes are added to the end of the file as it stands.
[[nodiscard]] std::optional<Error> write_whole_file(const CheckedPath& path, std::span<const std::uint8_t> bytes,
                                                    bool create, bool append);

/// Gives a file (or any entry but a folder) a new name, never replacing what the new name
/// already holds; a link is moved as a link. Both folders are flushed.
[[nodiscard]] std::optional<Error> rename_entry(const CheckedPath& from, const CheckedPath& to);

/// Whether `name` is one of the temporary names that writes use.
[[nodiscard]] bool is_temporary_name(std::string_view name);

/// Removes, below `folder` (at most `depth` folders down, each folder once, skipping the folders
/// in `skip`), the temporary files that writes left behind when they were cut short: those last
/// changed before `before` that no running write holds. Answers how many it removed.
std::size_t sweep_temporaries(const std::filesystem::path& folder, std::chrono::system_clock::time_point before,
                              int depth, std::span<const std::filesystem::path> skip);

}  // namespace qs::services::fs
