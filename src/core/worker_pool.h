// The one place where work leaves the main thread: a small pool of worker threads, started on
// first use, that runs the services' file and dialog commands.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qs::core {

/// How long the end of the program waits for the workers: long enough for a large file already
/// being written to reach the disk, short enough that a worker stuck in the kernel (a hung
/// network disk) cannot keep the process from ending. An atomic replace cut short leaves the
/// old file whole, and its temporary is swept at the next start.
inline constexpr std::chrono::milliseconds kWorkerDrainDeadline{10000};

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads = 0);
  /// Drains with kWorkerDrainDeadline.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `task` to run on a worker thread. Safe from any thread. An exception the task lets
  /// out is reported on standard error and ends neither the worker nor the host.
  void queue(std::function<void()> task);
  /// Runs what is already queued and stops the workers, waiting at most `deadline`; later tasks
  /// are dropped. Workers still busy then are left to the end of the process. True when every
  /// worker ended in time.
  bool drain_and_stop(std::chrono::milliseconds deadline = kWorkerDrainDeadline);

 private:
  // Shared with the threads, so that a worker left behind never outlives what it touches.
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    unsigned live = 0;
  };
  static void work(const std::shared_ptr<State>& state);

  unsigned size_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::vector<std::thread> threads_;
};

}  // namespace qs::core
