// The worker pool: a task that throws ends neither its worker nor the host, and the end of the
// program waits for the workers only so long.
#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

namespace qs::core {
namespace {

using namespace std::chrono_literals;

TEST(WorkerPool, ATaskThatThrowsLeavesTheWorkersRunning) {
  WorkerPool pool(1);
  std::atomic<int> ran{0};
  pool.queue([] { throw std::bad_alloc(); });
  pool.queue([] { throw std::runtime_error("a failing command"); });
  pool.queue([] { throw 7; });
  std::promise<void> last;
  pool.queue([&] {
    ++ran;
    last.set_value();
  });
  ASSERT_EQ(last.get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(pool.drain_and_stop());
}

TEST(WorkerPool, DrainingRunsWhatIsQueued) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(2);
    for (int i = 0; i < 50; ++i)
      pool.queue([&] {
        std::this_thread::sleep_for(1ms);
        ++ran;
      });
    EXPECT_TRUE(pool.drain_and_stop(10s));
    pool.queue([&] { ++ran; });  // dropped: the pool has stopped
  }
  EXPECT_EQ(ran, 50);
}

TEST(WorkerPool, AStuckWorkerDoesNotHoldTheEndBeyondTheDeadline) {
  // Stands for a worker blocked in the kernel; it is released at the end so the test leaves
  // nothing behind.
  auto release = std::make_shared<std::promise<void>>();
  auto released = release->get_future().share();
  const auto started = std::chrono::steady_clock::now();
  {
    WorkerPool pool(1);
    pool.queue([released] { released.wait(); });
    EXPECT_FALSE(pool.drain_and_stop(200ms));
    EXPECT_TRUE(pool.drain_and_stop(0ms) == false) << "a second drain returns at once";
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  release->set_value();
}

}  // namespace
}  // namespace qs::core
