// The origin of an address (scheme, host and port) as GLib parses it, for the decisions the
// backend makes about the pages it shows.
#pragma once

#include <glib.h>

#include <optional>
#include <string>

#include "platform/gtk/gobject_ptr.h"

namespace qs::platform::gtk {

struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

/// Nothing for an address without a host: file:, about: and data: are nobody's own page.
inline std::optional<Origin> origin_of(const char* uri) {
  if (!uri) return std::nullopt;
  GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
  if (!parsed) return std::nullopt;
  Origin origin;
  const char* scheme = g_uri_get_scheme(parsed);
  const char* host = g_uri_get_host(parsed);
  // GUri keeps the case of the text; origins compare without it.
  gchar_ptr scheme_lower(g_ascii_strdown(scheme ? scheme : "", -1));
  gchar_ptr host_lower(g_ascii_strdown(host ? host : "", -1));
  origin.scheme = scheme_lower.get();
  origin.host = host_lower.get();
  origin.port = g_uri_get_port(parsed);
  g_uri_unref(parsed);
  if (origin.host.empty()) return std::nullopt;
  return origin;
}

}  // namespace qs::platform::gtk
