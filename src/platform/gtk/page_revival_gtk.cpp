// Bringing the page back after its process died.
//
// The page's process can die under the window (a crash, the memory limit, a full disk that
// kills it with SIGBUS); the page goes with it, and an empty window helps nobody. Everything the
// page had stored is on disk, so a fresh load brings the writer back. A process that dies again
// right after each load must not be restarted over and over: each restart costs a process
// launch, and a replacement that dies before it has told WebKit its pid ends the whole host
// (WebKit aborts in readPIDFromPeer, which no caller can catch), so fewer launches means fewer
// chances of that. The host therefore waits longer after each death in a row and, after a few,
// shows a message of its own instead.
#include "platform/gtk/backend_gtk.h"

#include <cstdio>

namespace qs::platform::gtk {
namespace {

// A page that has run this long since its last load counts as well again: its next death is the
// first of a new row. Long enough to cover a load and the page's start-up work.
constexpr gint64 kCalmAfterUs = 10 * G_USEC_PER_SEC;
// The pause before the reload that follows the first, second and third death in a row; after
// the fourth the page is not loaded again.
constexpr guint kReloadDelaysMs[] = {0, 1000, 3000};

constexpr const char* kStoppedPage = R"(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>The page stopped working</title>
<style>
  :root { color-scheme: light dark; font: 16px/1.5 system-ui, sans-serif; }
  body { max-width: 32rem; margin: 20vh auto; padding: 0 1.5rem; }
  h1 { font-size: 1.4rem; font-weight: 600; }
</style></head>
<body>
  <h1>The page stopped working</h1>
  <p>Its process ended several times in a row, so this window stopped loading it again.</p>
  <p>Your stored work is safe on disk: the settings, the finished sessions and the text as it
     was last saved. Close this window and start the program again.</p>
</body></html>
)";

}  // namespace

PageRevival::PageRevival(WebKitWebView* view) : view_(view), loaded_at_(g_get_monotonic_time()) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(&PageRevival::on_terminated), this);
}

PageRevival::~PageRevival() {
  if (timer_) g_source_remove(timer_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

void PageRevival::on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
  auto& revival = *static_cast<PageRevival*>(self);
  const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory"
                    : reason == WEBKIT_WEB_PROCESS_CRASHED              ? "crashed"
                                                                        : "was ended";
  if (revival.gave_up_) {
    std::fprintf(stderr, "quillstreak: the page's process %s again; the window stays as it is\n", why);
    return;
  }
  const gint64 now = g_get_monotonic_time();
  revival.deaths_in_a_row_ = now - revival.loaded_at_ < kCalmAfterUs ? revival.deaths_in_a_row_ + 1 : 1;
  const auto index = static_cast<std::size_t>(revival.deaths_in_a_row_ - 1);
  if (index >= std::size(kReloadDelaysMs)) {
    std::fprintf(stderr, "quillstreak: the page's process %s %d times in a row; it is not loaded again\n", why,
                 revival.deaths_in_a_row_);
    revival.gave_up_ = true;
    webkit_web_view_load_html(revival.view_, kStoppedPage, nullptr);
    return;
  }
  const guint delay = kReloadDelaysMs[index];
  std::fprintf(stderr, "quillstreak: the page's process %s; loading the start page again in %u ms\n", why, delay);
  if (delay == 0) {
    revival.reload();
    return;
  }
  revival.timer_ = g_timeout_add(
      delay,
      [](gpointer data) -> gboolean {
        auto& self_again = *static_cast<PageRevival*>(data);
        self_again.timer_ = 0;
        self_again.reload();
        return G_SOURCE_REMOVE;
      },
      &revival);
}

void PageRevival::reload() {
  loaded_at_ = g_get_monotonic_time();
  webkit_web_view_reload(view_);
}

}  // namespace qs::platform::gtk
