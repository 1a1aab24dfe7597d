#include "services/fs/beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace qs::services::fs {
namespace {

std::atomic<bool> g_force_walk{false};

long call_openat2(int dir, const char* path, open_how* how) {
  return ::syscall(SYS_openat2, dir, path, how, sizeof *how);
}

// Workaround: openat2 came with Linux 5.6, and older container sandboxes refuse system calls
// they do not know with ENOSYS or EPERM; there the walk below does the same job. It can go when
// every supported system has openat2.
bool have_openat2() {
  static const bool available = [] {
    open_how how{};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH;
    const long fd = call_openat2(AT_FDCWD, ".", &how);
    if (fd < 0) return errno != ENOSYS && errno != EPERM;
    ::close(static_cast<int>(fd));
    return true;
  }();
  return available;
}

// A name that is a link reads as ELOOP, whichever call met it.
int link_or(int dir, const std::string& name, int error) {
  struct stat info {};
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) return ELOOP;
  return error;
}

Fd walk(int dir, std::span<const std::string> names, int flags, mode_t mode) {
  Fd holder;
  int current = dir;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    Fd next(::openat(current, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      errno = link_or(current, names[i], errno);
      return Fd();
    }
    holder = std::move(next);
    current = holder.get();
  }
  Fd last(::openat(current, names.back().c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!last.valid()) errno = link_or(current, names.back(), errno);
  return last;
}

}  // namespace

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Fd open_root(const std::filesystem::path& root) {
  return Fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Fd open_beneath(int dir, std::span<const std::string> names, int flags, mode_t mode) {
  if (names.empty()) {
    errno = EINVAL;
    return Fd();
  }
  if (g_force_walk.load() || !have_openat2()) return walk(dir, names, flags, mode);
  std::string joined;
  for (const auto& name : names) {
    if (!joined.empty()) joined += '/';
    joined += name;
  }
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_NOFOLLOW | O_CLOEXEC);
  how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  // EAGAIN: a rename elsewhere raced the lookup and the kernel could not vouch for it; a few
  // tries settle it, and a flood of renames ends in a refusal rather than a hang.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const long fd = call_openat2(dir, joined.c_str(), &how);
    if (fd >= 0) return Fd(static_cast<int>(fd));
    // A link opened as a folder reads as "not a folder"; the walk tells the two apart.
    if (errno == ENOTDIR) return walk(dir, names, flags, mode);
    if (errno != EAGAIN && errno != EINTR) return Fd();
  }
  return Fd();
}

Fd open_folder_beneath(int dir, std::span<const std::string> names) {
  if (names.empty()) return Fd(::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return open_beneath(dir, names, O_RDONLY | O_DIRECTORY);
}

void use_component_walk_for_testing(bool walk) { g_force_walk = walk; }

}  // namespace qs::services::fs
