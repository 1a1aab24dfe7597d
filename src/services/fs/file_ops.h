// The file operations behind the service's commands. Each error text names the operation, the
// path and the system's error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"

namespace qs::services::fs {

[[nodiscard]] Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                              const std::filesystem::path& shown);

[[nodiscard]] std::optional<Error> make_directory(const std::filesystem::path& path, bool recursive,
                                                  const std::filesystem::path& shown);

/// Replaces the file's content with `bytes` so that readers only ever see the old content or the
/// new one: the bytes go to a temporary file in the same folder, which is flushed to disk and
/// then renamed over the target. An interrupted or failed write leaves the previous file whole.
/// The folder must exist. With `create` false a missing file is an error; with `append` the
/// bytes are added to the end in place.
[[nodiscard]] std::optional<Error> write_whole_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes, bool create, bool append,
                                                    const std::filesystem::path& shown);

}  // namespace qs::services::fs
