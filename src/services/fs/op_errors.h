// The texts of failed file operations: "failed to <operation> at path: <path> with error: <why>",
// where <why> is the system's error with its number, or the reason the host refused.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace qs::services::fs {

/// The system's error as the page sees it: "Permission denied (os error 13)".
[[nodiscard]] std::string os_error(int error);

[[nodiscard]] Error failure(std::string_view operation, const std::filesystem::path& shown, int error);
[[nodiscard]] Error failure(std::string_view operation, const std::filesystem::path& shown, std::string_view why);

/// Only a regular file is the page's to read or write: another kind (a FIFO, a device) could
/// block or never end.
[[nodiscard]] std::optional<Error> refuse_unless_plain_file(const struct stat& info, std::string_view operation,
                                                            const std::filesystem::path& shown);

}  // namespace qs::services::fs
