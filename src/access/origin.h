// Whether a page belongs to the application: same scheme, host and port as the application's
// own page address. Pages that run in the host's web view call from "quillstreak://localhost";
// any other origin (a remote site, "about:blank", a "data:" page) is remote.
#pragma once

#include <string_view>

namespace qs::access {

/// Scheme and host compare without regard to case; "http" and "https" addresses without a port
/// stand for ports 80 and 443. An address without an authority part is never the same origin.
[[nodiscard]] bool same_origin(std::string_view page_url, std::string_view app_address);

}  // namespace qs::access
