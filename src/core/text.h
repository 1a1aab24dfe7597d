// Small text helpers shared by the page protocol and the services.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qs::core {

/// Percent-decodes `%XX` sequences; a `%` not followed by two hex digits stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view text);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

/// Replaces every ill-formed UTF-8 sequence by U+FFFD (one per maximal invalid subpart).
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

}  // namespace qs::core
