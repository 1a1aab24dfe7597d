// Start-up failures end the process with exit code 101 before any window exists, with their
// fixed texts on standard error.
#include <gtest/gtest.h>

#include <cerrno>
#include <stdexcept>

#include <unistd.h>

#include "app/run.h"

namespace qs {
namespace {

TEST(StartupDeathTest, ContextThreadThatCannotStartEndsWith101) {
  RunSeams seams;
  seams.start_thread = [](pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) { return EAGAIN; };
  EXPECT_EXIT(run(seams), ::testing::ExitedWithCode(101), "^unable to create thread with 8MiB stack: .+");
}

TEST(StartupDeathTest, PanicInsideTheContextThreadEndsWith101) {
  RunSeams seams;
  seams.build_context = [](const manifest::AssetTableDescription&) -> core::AppContext {
    throw std::bad_alloc();
  };
  EXPECT_EXIT(run(seams), ::testing::ExitedWithCode(101), "the generated application context panicked");
}

TEST(StartupDeathTest, NoDisplayEndsWith101WithTheFrameworkMessage) {
  ::setenv("DISPLAY", ":-1", 1);
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(101), "error while running the application: ");
}

// The context thread gets its 8 MiB stack and its name; anything else ends the child with 3
// instead of reaching the panic path's 101.
TEST(ContextThreadDeathTest, RunsWithItsStackAndName) {
  RunSeams seams;
  seams.start_thread = [](pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
    std::size_t stack = 0;
    pthread_attr_getstacksize(attr, &stack);
    if (stack != 8u * 1024u * 1024u) std::_Exit(3);
    return pthread_create(thread, attr, start, arg);
  };
  seams.build_context = [](const manifest::AssetTableDescription&) -> core::AppContext {
    for (int i = 0; i < 100; ++i) {  // the name is set right after the thread starts
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      if (std::string(name) == std::string(kContextThreadName, 15)) throw std::logic_error("stop here");
      usleep(1000);
    }
    std::_Exit(3);
  };
  EXPECT_EXIT(run(seams), ::testing::ExitedWithCode(101), "panicked");
}

}  // namespace
}  // namespace qs
