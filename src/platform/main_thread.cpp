/*
 * Records the first thread to call adopt as the main thread; adopt from any other thread then
 * aborts.
 */
#include "platform/main_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace qs::platform {
namespace {
std::atomic<std::thread::id> g_main_thread{};
}

MainThread MainThread::adopt() {
  std::thread::id expected{};
  const auto self = std::this_thread::get_id();
  // On failure the exchange loads the recorded id into expected, so the main thread may adopt
  // again.
  if (!g_main_thread.compare_exchange_strong(expected, self) && expected != self) {
    std::fputs("main-thread token requested off the main thread\n", stderr);
    std::abort();
  }
  return MainThread{};
}

bool MainThread::is_current() { return g_main_thread.load() == std::this_thread::get_id(); }

}  // namespace qs::platform
