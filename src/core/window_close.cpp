#include "core/window_close.h"

namespace qs::core {

bool WindowCloser::close_requested(platform::MainThread main, platform::Window& window) {
  // A second request while the page finishes (the close button again, a second signal) is the
  // user's word that it has had long enough.
  if (waiting_->windows.erase(&window) > 0) return true;
  platform::WebView& view = window.web_view();
  if (view.loading(main) || !view.uri(main).starts_with(page_origin_ + "/")) return true;

  waiting_->windows.insert(&window);
  const std::weak_ptr<Waiting> waiting = waiting_;
  view.call_async_function(main, std::string(kClosingScript),
                           [waiting, target = &window](platform::MainThread m, bool, std::string) {
                             finish(m, waiting, target);
                           });
  platform::post_to_main_after(kCloseDeadline,
                               [waiting, target = &window](platform::MainThread m) { finish(m, waiting, target); });
  return false;
}

void WindowCloser::finish(platform::MainThread main, const std::weak_ptr<Waiting>& waiting, platform::Window* window) {
  const auto alive = waiting.lock();
  if (!alive || alive->windows.erase(window) == 0) return;  // closed already
  window->destroy(main);
}

}  // namespace qs::core
