// Bytes as the text of a C++ string literal, for the generators that compile files into the
// program. Every byte is a \x escape (so none can merge with the next character), with a line
// break between literal pieces every `per_line` bytes.
#pragma once

#include <string>
#include <string_view>

namespace qs::tools {

inline std::string c_literal(std::string_view bytes, std::size_t per_line = 128) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out = "\"";
  out.reserve(bytes.size() * 4 + bytes.size() / per_line * 3 + 2);
  std::size_t column = 0;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
    if (++column == per_line) {
      out += "\"\n\"";
      column = 0;
    }
  }
  return out + "\"";
}

}  // namespace qs::tools
