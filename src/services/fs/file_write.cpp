// Writing files: the atomic replace through a temporary file beside the file a path leads to,
// and appends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "core/text.h"
#include "services/fs/fd.h"
#include "services/fs/file_ops.h"
#include "services/fs/op_errors.h"
#include "services/fs/temporaries.h"

namespace qs::services::fs {
namespace {

// As many as the kernel itself follows in one lookup.
constexpr int kMaxLinkHops = 40;

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The file a path leads to: the path itself, or for a link (or a chain of them) what the last
// one names, which need not exist yet. The folders on the way are the kernel's to follow. Sets
// errno and answers nothing on failure.
std::optional<std::filesystem::path> file_behind(std::filesystem::path path) {
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(info.st_mode)) return path;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0) return std::nullopt;
    if (hops == kMaxLinkHops || static_cast<std::size_t>(n) == sizeof target) {
      errno = hops == kMaxLinkHops ? ELOOP : ENAMETOOLONG;
      return std::nullopt;
    }
    const std::filesystem::path next(std::string(target, static_cast<std::size_t>(n)));
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
}


std::optional<Error> append(const CheckedPath& path, std::span<const std::uint8_t> bytes, bool create) {
  // Looked at first, so that a FIFO is refused for what it is and not by its missing reader.
  struct stat info {};
  if (::stat(path.path.c_str(), &info) == 0) {
    if (auto refusal = refuse_unless_plain_file(info, "open file", path.shown)) return refusal;
  } else if (errno != ENOENT || !create) {
    return failure("open file", path.shown, errno);
  }
  Fd fd(::open(path.path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT : 0),
               0666));
  if (!fd.valid()) return failure("open file", path.shown, errno);
  if (::fstat(fd.get(), &info) != 0) return failure("open file", path.shown, errno);
  if (auto refusal = refuse_unless_plain_file(info, "open file", path.shown)) return refusal;
  if (!write_all(fd.get(), bytes)) return failure("write file", path.shown, errno);
  return std::nullopt;
}

std::optional<Error> replace(const CheckedPath& path, std::span<const std::uint8_t> bytes, bool create) {
  const auto target = file_behind(path.path);
  if (!target) return failure("open file", path.shown, errno);
  const std::string name = target->filename();
  if (name.empty() || name == "." || name == "..") return failure("open file", path.shown, EISDIR);
  Fd dir(::open(target->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return failure("open file", path.shown, errno);

  struct stat existing {};
  const bool exists = ::fstatat(dir.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && (errno != ENOENT || !create)) return failure("open file", path.shown, errno);
  if (exists) {
    if (auto refusal = refuse_unless_plain_file(existing, "open file", path.shown)) return refusal;
    // The rename asks only the folder; whether the file itself may be written is what opening
    // it for writing says (a file its owner made read-only stays as it is, and root may write).
    Fd probe(::openat(dir.get(), name.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
    if (!probe.valid()) return failure("open file", path.shown, errno);
    if (::fstat(probe.get(), &existing) != 0) return failure("open file", path.shown, errno);
    if (auto refusal = refuse_unless_plain_file(existing, "open file", path.shown)) return refusal;
  }

  const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
  auto temporary = make_temporary(dir.get(), mode);
  if (!temporary) {
    // Never a rewrite in place: a write cut short there leaves the file short or empty.
    if (!exists) return failure("open file", path.shown, errno);
    return failure("write file", path.shown, "no temporary file can be made beside it: " + os_error(errno));
  }
  if (exists) (void)::fchmod(temporary->fd.get(), mode);  // keep the file's permissions, whatever the umask
  const auto fail = [&](int error) {
    ::unlinkat(dir.get(), temporary->name.c_str(), 0);
    return failure("write file", path.shown, error);
  };
  if (!write_all(temporary->fd.get(), bytes)) return fail(errno);
  if (::fsync(temporary->fd.get()) != 0) return fail(errno);
  if (::renameat(dir.get(), temporary->name.c_str(), dir.get(), name.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a failure here leaves a complete file either way.
  (void)::fsync(dir.get());
  if (exists && existing.st_nlink > 1)
    std::fprintf(stderr,
                 "quillstreak: %s had %ju names (hard links); it was replaced by a file of its own, and its other "
                 "names keep the earlier content\n",
                 core::control_escaped(target->native()).c_str(), static_cast<std::uintmax_t>(existing.st_nlink));
  return std::nullopt;
}

}  // namespace

std::optional<Error> write_whole_file(const CheckedPath& path, std::span<const std::uint8_t> bytes, bool create,
                                      bool append_bytes) {
  if (append_bytes) return append(path, bytes, create);
  return replace(path, bytes, create);
}

}  // namespace qs::services::fs
