// libFuzzer target for parse_hex_color: never crashes, never reads past the text, and any text
// it accepts keeps the top byte of the COLORREF zero.
//   fuzz_hex_color -max_total_time=60 -max_len=64
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/window_colors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto color = qs::parse_hex_color(text);
  if (color && (*color >> 24) != 0) std::abort();
  std::size_t hashes = 0;
  while (hashes < text.size() && text[hashes] == '#') ++hashes;
  if (static_cast<bool>(color) != (text.size() - hashes >= 6)) std::abort();
  return 0;
}
