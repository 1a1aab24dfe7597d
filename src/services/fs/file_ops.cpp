#include "services/fs/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "services/fs/fd.h"
#include "services/fs/op_errors.h"

namespace qs::services::fs {
namespace {

Fd open_folder(const std::filesystem::path& folder) {
  return Fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// An existing entry counts as created when it is a folder, or a link to one.
std::optional<int> make_one(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0777) == 0) {
    // The new folder's entry, so that it survives a power cut.
    if (Fd parent = open_folder(folder.parent_path()); parent.valid()) (void)::fsync(parent.get());
    return std::nullopt;
  }
  if (errno != EEXIST) return errno;
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return EEXIST;
  return std::nullopt;
}

// A link's target is read relative to the folder the link stands in: moved to another folder,
// a relative one would lead somewhere its writer never pointed it.
bool relative_link(int dir, const std::string& name) {
  char target[PATH_MAX];
  const ssize_t n = ::readlinkat(dir, name.c_str(), target, sizeof target);
  return n <= 0 || target[0] != '/';
}

bool same_folder(int a, int b) {
  struct stat one {}, two {};
  return ::fstat(a, &one) == 0 && ::fstat(b, &two) == 0 && one.st_dev == two.st_dev && one.st_ino == two.st_ino;
}

}  // namespace

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::string os_error(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

Error failure(std::string_view operation, const std::filesystem::path& shown, int error) {
  return failure(operation, shown, os_error(error));
}

Error failure(std::string_view operation, const std::filesystem::path& shown, std::string_view why) {
  return {"failed to " + std::string(operation) + " at path: " + shown.string() + " with error: " + std::string(why)};
}

std::optional<Error> refuse_unless_plain_file(const struct stat& info, std::string_view operation,
                                              const std::filesystem::path& shown) {
  if (S_ISDIR(info.st_mode)) return failure(operation, shown, EISDIR);
  if (!S_ISREG(info.st_mode)) return failure(operation, shown, "not a regular file");
  return std::nullopt;
}

Result<std::vector<std::uint8_t>> read_whole_file(const CheckedPath& path) {
  // Non-blocking, so that opening a FIFO named like a stored file cannot hang the worker.
  Fd fd(::open(path.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return failure("open file", path.shown, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure("open file", path.shown, errno);
  if (auto refusal = refuse_unless_plain_file(info, "open file", path.shown)) return std::move(*refusal);
  const std::string too_large = "the file is larger than " + std::to_string(kMaxReadBytes) + " bytes";
  if (info.st_size > static_cast<off_t>(kMaxReadBytes)) return failure("read file", path.shown, too_large);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::vector<std::uint8_t> chunk(std::min<std::size_t>(kMaxReadBytes + 1, 1u << 20));
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("read file", path.shown, errno);
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > kMaxReadBytes) return failure("read file", path.shown, too_large);
    bytes.insert(bytes.end(), chunk.data(), chunk.data() + n);
  }
  return bytes;
}

std::optional<Error> make_directory(const CheckedPath& path, bool recursive) {
  const auto fail = [&](int error) { return failure("create directory", path.shown, error); };
  if (!recursive) {
    if (auto error = make_one(path.path)) return fail(*error);
    return std::nullopt;
  }
  std::filesystem::path prefix = "/";
  for (const auto& name : path.path.relative_path()) {
    prefix /= name;
    if (auto error = make_one(prefix)) return fail(*error);
  }
  return std::nullopt;
}

std::optional<Error> rename_entry(const CheckedPath& from, const CheckedPath& to) {
  const auto fail = [&](std::string why) {
    return Error{"failed to rename file at path: " + from.shown.string() + " to path: " + to.shown.string() +
                 " with error: " + why};
  };
  Fd from_dir = open_folder(from.path.parent_path());
  if (!from_dir.valid()) return fail(os_error(errno));
  Fd to_dir = open_folder(to.path.parent_path());
  if (!to_dir.valid()) return fail(os_error(errno));
  const std::string old_name = from.path.filename();
  const std::string new_name = to.path.filename();

  struct stat info {};
  if (::fstatat(from_dir.get(), old_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(os_error(errno));
  // A folder may hold one the page must not reach (the web view's own data); moving it would
  // carry that folder out from under its refusal.
  if (S_ISDIR(info.st_mode)) return fail(os_error(EISDIR));
  if (S_ISLNK(info.st_mode) && relative_link(from_dir.get(), old_name) && !same_folder(from_dir.get(), to_dir.get()))
    return fail("a link whose target is relative cannot move to another folder");
  if (::renameat2(from_dir.get(), old_name.c_str(), to_dir.get(), new_name.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return fail("the new path already exists");
    if (errno != EINVAL) return fail(os_error(errno));
    // Workaround: some file systems (older NFS, FUSE ones) do not know RENAME_NOREPLACE. A new
    // link fails just as surely when the name is taken; then the old name goes. It can go when
    // every file system the program meets supports the flag.
    if (::linkat(from_dir.get(), old_name.c_str(), to_dir.get(), new_name.c_str(), 0) != 0)
      return fail(errno == EEXIST ? std::string("the new path already exists") : os_error(errno));
    if (::unlinkat(from_dir.get(), old_name.c_str(), 0) != 0) return fail(os_error(errno));
  }
  (void)::fsync(to_dir.get());
  (void)::fsync(from_dir.get());
  return std::nullopt;
}

}  // namespace qs::services::fs
