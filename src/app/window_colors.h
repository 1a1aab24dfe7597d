// The application's one command of its own: tint the calling window's caption and border.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/request.h"
#include "platform/platform.h"

namespace qs {

/// "#RRGGBB" (any number of leading "#", bytes after the sixth ignored) as a COLORREF 0x00BBGGRR;
/// nothing when fewer than six bytes remain. A pair that is not two hex digits or "+" and one
/// hex digit counts 0 for its own channel only.
[[nodiscard]] std::optional<std::uint32_t> parse_hex_color(std::string_view hex);

void set_window_colors(platform::MainThread, platform::Window& window, std::string_view hex);

/// The application's command dispatcher: true when it took the request.
bool dispatch_app_command(platform::MainThread, core::Request& request);

}  // namespace qs
