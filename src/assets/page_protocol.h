// The page protocol: turns a web-view request for the application's private origin into the
// embedded file that answers it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/assets.h"

namespace qs::assets {

struct PageResponse {
  int status = 200;
  std::string content_type;
  std::vector<std::uint8_t> body;
};

/// The path part of an address ("/assets/a.js" of "quillstreak://localhost/assets/a.js?x#y").
[[nodiscard]] std::string_view url_path(std::string_view url);

/// Resolves a request path through the fallback chain: the key, key + ".html",
/// key + "/index.html", then the start page; 500 with "asset not found: <path>" when even the
/// start page cannot be decoded.
[[nodiscard]] PageResponse serve_page(const core::Assets& assets, std::string_view request_path);

}  // namespace qs::assets
