/*
 * Checks an address's shape before it is opened. The checks are a length cap, printable ASCII
 * only, a scheme of a letter followed by letters, digits, "+", "-" or ".", whole percent escapes
 * and, for http and https, a non-empty host.
 */
#include "services/opener/link_address.h"

#include <string>

namespace qs::services::opener {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Error invalid(const std::string& why) { return {"invalid url: " + why}; }

}  // namespace

std::optional<Error> check_link_address(std::string_view url) {
  if (url.size() > kMaxAddressBytes) return invalid("longer than " + std::to_string(kMaxAddressBytes) + " bytes");
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // A space may stand in a telephone link; a line break or another control character may not.
    if (byte < 0x20 || byte >= 0x7F) return invalid("it holds a control character or a non-ASCII byte");
  }
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return invalid("no scheme");
  std::string scheme;
  for (const char c : url.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return invalid("no scheme");
    scheme += lower(c);
  }
  // "%4" at the end is refused because i + 2 reaches the size; "%41" at the end passes.
  for (std::size_t i = colon; i < url.size(); ++i)
    if (url[i] == '%' && (i + 2 >= url.size() || !is_hex(url[i + 1]) || !is_hex(url[i + 2])))
      return invalid("a broken percent escape");
  if (scheme == "http" || scheme == "https") {
    const auto rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) return invalid("no host");
    // With no "/", "?" or "#" the find gives npos, and npos - 2 just makes substr run to the end.
    auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty() || authority.front() == ':') return invalid("no host");
  }
  return std::nullopt;
}

}  // namespace qs::services::opener
