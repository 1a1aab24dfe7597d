/*
 * Runs queued tasks on threads started at the first queue, all sharing one State block with the
 * pool. queue pushes under the mutex and wakes one worker. drain_and_stop sets stopping, lets the
 * workers empty the queue, then joins them, or detaches them past the deadline.
 */
#include "core/worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace qs::core {

WorkerPool::WorkerPool(unsigned threads)
    : size_(threads ? threads : std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) {}

WorkerPool::~WorkerPool() { drain_and_stop(); }

void WorkerPool::queue(std::function<void()> task) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return;
    state_->tasks.push_back(std::move(task));
    if (threads_.empty()) {
      for (unsigned i = 0; i < size_; ++i) threads_.emplace_back([state = state_] { work(state); });
      state_->live = size_;
    }
  }
  state_->wake.notify_one();
}

bool WorkerPool::drain_and_stop(std::chrono::milliseconds deadline) {
  std::unique_lock lock(state_->mutex);
  state_->stopping = true;
  if (threads_.empty()) return state_->live == 0;  // never started, or stopped before
  state_->wake.notify_all();
  const bool ended = state_->ended.wait_for(lock, deadline, [this] { return state_->live == 0; });
  lock.unlock();
  for (auto& t : threads_) {
    if (!t.joinable()) continue;
    if (ended) {
      t.join();
    } else {
      t.detach();
    }
  }
  threads_.clear();
  return ended;
}

void WorkerPool::work(const std::shared_ptr<State>& state) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
      // A worker leaves only when stopping and the queue is empty, so tasks queued before the stop
      // still run; the last one out signals ended.
      if (state->tasks.empty()) {
        if (--state->live == 0) state->ended.notify_all();
        return;
      }
      task = std::move(state->tasks.front());
      state->tasks.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "quillstreak: a worker task failed: %s\n", e.what());
    } catch (...) {
      std::fputs("quillstreak: a worker task failed\n", stderr);
    }
  }
}

}  // namespace qs::core
