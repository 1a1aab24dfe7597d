// Who sent a page request, as the web-view engine reports it (never as the page claims): the
// window and web view the request came from, and the origin of the frame inside it. The bridge
// fills it in; the access rules decide on it.
#pragma once

#include <string>

namespace qs::core {

struct Caller {
  std::string window_label;
  std::string web_view_label;
  /// The origin of the frame that made the request, as the engine set it on the request (its
  /// `Origin` header, which page script cannot set): "quillstreak://localhost" for the
  /// application's own pages, "null" for opaque ones, empty when the engine gave none. The rules
  /// compare it with the application's origin, and remote rules match their patterns against it.
  std::string origin;
};

}  // namespace qs::core
