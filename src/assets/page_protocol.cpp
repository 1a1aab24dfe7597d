/*
 * Maps a request address to an embedded file. url_path strips the scheme, authority, query and
 * fragment. serve_page turns the path into a table key, tries a fixed list of candidate keys, and
 * types the first one found from the requested path and its bytes.
 */
#include "assets/page_protocol.h"

#include <algorithm>

#include "assets/content_type.h"
#include "core/text.h"

namespace qs::assets {

std::string_view url_path(std::string_view url) {
  std::size_t start = 0;
  if (const auto colon = url.find(':'); colon != std::string_view::npos && url.find('/') > colon) {
    start = colon + 1;
    if (url.substr(start, 2) == "//") {
      start = url.find_first_of("/?#", start + 2);
      if (start == std::string_view::npos) return {};
    }
  }
  const auto end = url.find_first_of("?#", start);
  return url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

PageResponse serve_page(const core::Assets& assets, std::string_view request_path) {
  std::string_view raw = request_path;
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = core::utf8_lossy(core::percent_decode(raw));
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  // The key is the path's non-empty segments joined by "/" ("\\" separates too), so that
  // "/assets//a.js" finds "/assets/a.js" rather than the start page typed as a script.
  std::string key;
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find_first_of("/\\", start), path.size());
    if (end > start) key += "/" + path.substr(start, end - start);
    start = end + 1;
  }
  if (key.empty()) key = "/";

  for (const std::string& candidate : {key, key + ".html", key + "/index.html", std::string("/index.html")}) {
    if (auto body = assets.get(candidate)) {
      PageResponse response;
      // The type comes from the requested path, not from the candidate that matched: "/about"
      // answered by "/about.html" has no extension and so gets text/html.
      response.content_type = content_type_for(path, *body);
      response.body = std::move(*body);
      return response;
    }
  }
  const std::string message = "asset not found: " + path;
  return {500, "text/plain", {message.begin(), message.end()}};
}

}  // namespace qs::assets
