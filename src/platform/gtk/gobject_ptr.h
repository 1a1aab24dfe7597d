// Ownership of GLib objects: one reference per holder, released by the holder.
#pragma once

#include <glib-object.h>

#include <memory>

namespace qs::platform::gtk {

struct GObjectUnref {
  void operator()(gpointer object) const noexcept {
    if (object) g_object_unref(object);
  }
};
template <typename T>
using gobject_ptr = std::unique_ptr<T, GObjectUnref>;

/// Takes over a reference the caller already owns (a "transfer full" return value).
template <typename T>
gobject_ptr<T> adopt_ref(T* object) {
  return gobject_ptr<T>(object);
}
/// Adds a reference of its own to a borrowed object.
template <typename T>
gobject_ptr<T> add_ref(T* object) {
  return gobject_ptr<T>(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
}

struct GFree {
  void operator()(gpointer p) const noexcept { g_free(p); }
};
using gchar_ptr = std::unique_ptr<gchar, GFree>;

struct GErrorFree {
  void operator()(GError* e) const noexcept {
    if (e) g_error_free(e);
  }
};
using gerror_ptr = std::unique_ptr<GError, GErrorFree>;

struct GBytesUnref {
  void operator()(GBytes* b) const noexcept {
    if (b) g_bytes_unref(b);
  }
};
using gbytes_ptr = std::unique_ptr<GBytes, GBytesUnref>;

}  // namespace qs::platform::gtk
