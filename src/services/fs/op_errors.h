// The texts of failed file operations: "failed to <operation> at path: <path> with error: <why>",
// where <why> is the system's error with its number, or the reason the host refused; a link met
// on the way (ELOOP) is "forbidden path: <path>", as for any path outside the scope.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace qs::services::fs {

[[nodiscard]] Error failure(std::string_view operation, const std::filesystem::path& shown, int error);
[[nodiscard]] Error failure(std::string_view operation, const std::filesystem::path& shown, std::string_view why);

/// Only a regular file with no other name is the page's to read or write: another kind (a FIFO,
/// a device) could block or never end, and another name could be anywhere, outside the scope too.
[[nodiscard]] std::optional<Error> refuse_unless_plain_file(const struct stat& info, std::string_view operation,
                                                            const std::filesystem::path& shown);

}  // namespace qs::services::fs
