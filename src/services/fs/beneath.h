// Opening below a granted folder so that no link can lead elsewhere: the folder itself is opened
// by its path (a folder of the application or one the user granted, links included), and every
// name below it is opened without following a symbolic link and without "..". Where the kernel
// has openat2 this is RESOLVE_BENEATH with RESOLVE_NO_SYMLINKS; elsewhere a walk, name by name,
// with O_NOFOLLOW. Failures come back as errno values, with ELOOP for a link on the way, which
// the service answers as a path outside its scope.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <span>
#include <string>
#include <utility>

namespace qs::services::fs {

/// A file descriptor, closed by its holder.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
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
  int release() { return std::exchange(fd_, -1); }
  void reset();

 private:
  int fd_ = -1;
};

/// A granted folder, opened for reading (and so for fsync). Sets errno on failure.
[[nodiscard]] Fd open_root(const std::filesystem::path& root);

/// Opens `names` (a path split into names, none empty, ".", or "..") below the folder `dir`:
/// `flags` apply to the last name, to which O_NOFOLLOW and O_CLOEXEC are added; the names before
/// it must be folders. No name on the way may be a symbolic link. Sets errno on failure.
[[nodiscard]] Fd open_beneath(int dir, std::span<const std::string> names, int flags, mode_t mode = 0);

/// The folder `names` below `dir` (the folder itself for no names), opened for reading.
[[nodiscard]] Fd open_folder_beneath(int dir, std::span<const std::string> names);

/// Tests may force the walk, to check it where the kernel has openat2.
void use_component_walk_for_testing(bool walk);

}  // namespace qs::services::fs
