// What the link opener hands to the system: an absolute URL as a browser writes it out, checked
// before the scope test, so that no line break, no absurd length and nothing but a URL reaches the
// program that opens it.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "base/error.h"

namespace qs::services::opener {

/// Far above any link a page carries (mail links with a prepared body included), and short
/// enough that no handler program is given an absurd argument.
inline constexpr std::size_t kMaxAddressBytes = 16384;

/// Nothing when `url` is a scheme (a letter, then letters, digits, "+", "-" or ".") and a colon,
/// followed by printable ASCII (spaces included, as in "tel:+1 555 0100"), whose "%" escapes are
/// whole, and which for http and https names a host; otherwise the refusal.
[[nodiscard]] std::optional<Error> check_link_address(std::string_view url);

}  // namespace qs::services::opener
