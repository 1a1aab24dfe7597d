// Who sent a page request, as the web-view engine reports it (never as the page claims). The
// bridge fills it in; the access rules decide on it.
#pragma once

#include <string>

namespace qs::core {

struct Caller {
  std::string window_label;
  std::string web_view_label;
  /// The calling page's address; the rules compare its origin with the application's own.
  std::string page_url;
};

}  // namespace qs::core
