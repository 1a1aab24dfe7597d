// A file descriptor, closed by its holder.
#pragma once

#include <utility>

namespace qs::services::fs {

// Owns at most one descriptor: -1 means none, which is also what a failed open returns. Moving
// transfers ownership, and the moved-from holder closes nothing.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  // The self-check keeps a self-move from closing the descriptor it would then keep.
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  // Hands the descriptor to the caller, who must close it; this holder then closes nothing.
  int release() { return std::exchange(fd_, -1); }
  void reset();

 private:
  int fd_ = -1;
};

}  // namespace qs::services::fs
