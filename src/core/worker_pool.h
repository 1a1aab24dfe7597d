// The one place where work leaves the main thread: a small pool of worker threads, started on
// first use, that runs the services' file and dialog commands.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qs::core {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues `task` to run on a worker thread. Safe from any thread.
  void queue(std::function<void()> task);
  /// Runs what is already queued to its end and stops the workers; later tasks are dropped.
  void drain_and_stop();

 private:
  void work();

  unsigned size_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace qs::core
