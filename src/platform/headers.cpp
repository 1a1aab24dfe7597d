/*
 * Looks up a header by name with case folded by std::tolower; names of different lengths never
 * match, and the first match wins.
 */
#include <algorithm>
#include <cctype>

#include "platform/platform.h"

namespace qs::platform {

const std::string* find_header(const Headers& headers, std::string_view name) {
  const auto same = [name](const Header& h) {
    return std::equal(h.name.begin(), h.name.end(), name.begin(), name.end(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
  };
  const auto it = std::find_if(headers.begin(), headers.end(), same);
  // The pointer points into headers and lasts while that vector is unchanged.
  return it == headers.end() ? nullptr : &it->value;
}

}  // namespace qs::platform
