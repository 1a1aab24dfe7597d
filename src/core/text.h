// Small text helpers shared by the page protocol and the services.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace qs::core {

/// Percent-decodes `%XX` sequences; a `%` not followed by two hex digits stays as it is.
[[nodiscard]] std::string percent_decode(std::string_view text);

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

/// Replaces every ill-formed UTF-8 sequence by U+FFFD (one per maximal invalid subpart).
[[nodiscard]] std::string utf8_lossy(std::string_view bytes);

/// `bytes` for one log line: control characters (a line break among them) shown as \xHH, so
/// that text from outside can neither start a line of its own nor forge one.
[[nodiscard]] std::string control_escaped(std::string_view bytes);

/// How much of a value a refusal text quotes.
inline constexpr std::size_t kShortJsonBytes = 96;

/// A value as compact JSON, as a refusal text quotes it: whole when short, else its first
/// `limit` bytes or so followed by "...". Walks the value without recursion and stops at the
/// limit, so that neither a value's depth nor its size costs more than the text shows; text that
/// is not valid UTF-8 shows U+FFFD in its place.
[[nodiscard]] std::string short_json(const nlohmann::json& value, std::size_t limit = kShortJsonBytes);

}  // namespace qs::core
