/*
 * Handles the set_window_colors command: it checks that the request has a window and a string
 * "hex" argument, turns the text into a 0x00BBGGRR colour and asks the window to paint its frame
 * with it. Any other command is left to the caller.
 */
#include "app/window_colors.h"

namespace qs {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint32_t pair_value(char first, char second) {
  // A "+" pair reads only its second byte as one digit, so "+f" gives 15, the same as "0f".
  if (first == '+') {
    const int d = hex_digit(second);
    return d < 0 ? 0u : static_cast<std::uint32_t>(d);
  }
  const int hi = hex_digit(first), lo = hex_digit(second);
  return hi < 0 || lo < 0 ? 0u : static_cast<std::uint32_t>(hi * 16 + lo);
}

}  // namespace

std::optional<std::uint32_t> parse_hex_color(std::string_view hex) {
  while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
  if (hex.size() < 6) return std::nullopt;
  const std::uint32_t red = pair_value(hex[0], hex[1]);
  const std::uint32_t green = pair_value(hex[2], hex[3]);
  const std::uint32_t blue = pair_value(hex[4], hex[5]);
  // Red lands in the low byte: "#ff8000" gives 255 + 128 * 256 + 0 * 65536 = 33023, which is
  // 0x000080FF.
  return red + green * 256u + blue * 65536u;
}

void set_window_colors(platform::MainThread main, platform::Window& window, std::string_view hex) {
  const auto color = parse_hex_color(hex);
  if (!color) return;
  // Failure to paint (no native handle yet, or a window manager that ignores the request) is not
  // the page's concern: the frame keeps its colours.
  (void)window.set_frame_color(main, *color);
}

bool dispatch_app_command(platform::MainThread main, core::Request& request) {
  // Returning false leaves the request to the caller's "not found" reply. Once the name matches,
  // every path answers through the responder and returns true.
  if (request.command != "set_window_colors") return false;
  platform::Window* window = request.window;
  if (!window) {
    request.responder->reject({"the calling web view does not belong to a window"});
    return true;
  }
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  const nlohmann::json* hex = nullptr;
  if (args && args->is_object()) {
    const auto it = args->find("hex");
    if (it != args->end()) hex = &*it;
  }
  if (!hex || !hex->is_string()) {
    request.responder->reject({hex ? "invalid args `hex` for command `set_window_colors`: expected a string"
                                   : "invalid args `hex` for command `set_window_colors`: missing required key hex"});
    return true;
  }
  set_window_colors(main, *window, hex->get_ref<const std::string&>());
  request.responder->resolve(nullptr);
  return true;
}

}  // namespace qs
