/*
 * Parses two URLs into scheme, host and port and compares all three. Scheme and host are
 * lower-cased, user info up to the last "@" is dropped, and a missing port becomes 80 or 443 for
 * http and https and -1 otherwise. Anything that does not parse, including an address with no "//"
 * authority, is never the same origin.
 */
#include "access/origin.h"

#include <optional>
#include <string>

namespace qs::access {
namespace {

struct Origin {
  std::string scheme;
  std::string host;
  long port = -1;  // -1: none given and no default for the scheme
  bool operator==(const Origin&) const = default;
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<Origin> parse(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(url[0])) return std::nullopt;
  Origin o;
  for (const char c : url.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    o.scheme += lower(c);
  }
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return std::nullopt;
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::string_view port;
  // A bracketed IPv6 host keeps its brackets, so "[::1]:8080" gives host "[::1]" and port 8080;
  // text after "]" that is not a port fails.
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const auto after = authority.substr(close + 1);
    if (!after.empty() && !after.starts_with(':')) return std::nullopt;
    if (!after.empty()) port = after.substr(1);
  } else if (const auto c = authority.rfind(':'); c != std::string_view::npos) {
    host = authority.substr(0, c);
    port = authority.substr(c + 1);
  }
  if (host.empty()) return std::nullopt;
  for (const char c : host) o.host += lower(c);

  if (port.empty()) {
    o.port = o.scheme == "http" ? 80 : o.scheme == "https" ? 443 : -1;
  } else {
    long value = 0;
    for (const char c : port) {
      if (!is_digit(c)) return std::nullopt;
      value = value * 10 + (c - '0');
      // Checked after each digit, so a long digit string stops before the value can overflow.
      if (value > 65535) return std::nullopt;
    }
    o.port = value;
  }
  return o;
}

}  // namespace

bool same_origin(std::string_view page_url, std::string_view app_address) {
  const auto page = parse(page_url);
  const auto app = parse(app_address);
  return page && app && *page == *app;
}

}  // namespace qs::access
