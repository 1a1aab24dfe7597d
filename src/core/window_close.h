// Closing a window lets its page finish what it still has to write (the last autosave, a
// pending settings write) before the window goes, within a short deadline.
#pragma once

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace qs::core {

/// How long a closing window waits for its page. Writes of the page's size take milliseconds;
/// a page that hangs must not keep the window, or the end of a session, from closing.
inline constexpr std::chrono::milliseconds kCloseDeadline{2000};

/// What the host runs in the page when its window is to close, as the body of an async function:
/// the page's listeners of "quillstreak:closing" hand what they finish to `waitUntil`, at once
/// inside the event, and the answer comes when all of it has settled. A contract with the page.
inline constexpr std::string_view kClosingScript = R"(const waits = [];
window.dispatchEvent(new CustomEvent('quillstreak:closing', { detail: { waitUntil: (p) => { waits.push(Promise.resolve(p)); } } }));
await Promise.allSettled(waits);
return true;)";

/// Decides the backend's close requests: a window whose page is there closes when the page has
/// answered the closing script, or when the deadline has passed, whichever comes first; a
/// window without its page, a failed script, or a second request while waiting closes at once.
class WindowCloser {
 public:
  /// `page_origin`: the origin of the pages that take part ("scheme://host").
  explicit WindowCloser(std::string page_origin) : page_origin_(std::move(page_origin)) {}

  /// True when `window` may close now; false when it closes later, through destroy().
  bool close_requested(platform::MainThread, platform::Window& window);

 private:
  struct Waiting {
    std::set<platform::Window*> windows;
  };
  static void finish(platform::MainThread, const std::weak_ptr<Waiting>& waiting, platform::Window* window);

  std::string page_origin_;
  // Shared with the page's answer and the deadline, either of which may come after the closer
  // has gone (a test harness destroys its application with a window still closing).
  std::shared_ptr<Waiting> waiting_ = std::make_shared<Waiting>();
};

}  // namespace qs::core
