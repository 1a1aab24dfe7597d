#include "core/worker_pool.h"

#include <algorithm>

namespace qs::core {

WorkerPool::WorkerPool(unsigned threads)
    : size_(threads ? threads : std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) {}

WorkerPool::~WorkerPool() { drain_and_stop(); }

void WorkerPool::queue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    tasks_.push_back(std::move(task));
    if (threads_.empty())
      for (unsigned i = 0; i < size_; ++i) threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

void WorkerPool::drain_and_stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

}  // namespace qs::core
