// A token that says "this code runs on the main thread". Functions that touch windows, web views
// or the event loop take one; the only ways to get one are to be the thread that started the
// host (`adopt`) or to be called back by the backend on that thread.
#pragma once

#include <thread>

namespace qs::platform {

class MainThread {
 public:
  /// The first caller becomes the main thread; later callers must be that same thread.
  static MainThread adopt();
  /// True when the calling thread is the main thread.
  static bool is_current();

 private:
  MainThread() = default;
};

}  // namespace qs::platform
