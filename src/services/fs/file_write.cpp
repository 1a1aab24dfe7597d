// Writing files: the atomic replace through a temporary file, its in-place fallback, appends,
// and the sweep of temporaries that a killed write left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"
#include "services/fs/beneath.h"
#include "services/fs/file_ops.h"
#include "services/fs/op_errors.h"

namespace qs::services::fs {
namespace {

// ".qs-" + 16 hex digits + ".tmp": short whatever the target's name (a 255-byte name must still
// get a temporary beside it), and recognisable for the sweep.
constexpr std::string_view kTemporaryPrefix = ".qs-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

std::string temporary_name() {
  std::uint8_t random[kTemporaryDigits / 2] = {};
  (void)platform::system_random(random);  // a fresh draw per name, also in a forked process
  std::string name(kTemporaryPrefix);
  for (const std::uint8_t byte : random) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", byte);
    name += pair;
  }
  return name + std::string(kTemporarySuffix);
}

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

// Opens the existing target itself for writing and checks what was opened, not what a name
// pointed at a moment before.
Result<Fd> open_target(int dir, const std::string& name, int flags, const CheckedPath& path) {
  Fd fd = open_beneath(dir, std::span(&name, 1), O_WRONLY | O_NONBLOCK | O_NOCTTY | flags, 0666);
  if (!fd.valid()) return failure("open file", path.shown, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return failure("open file", path.shown, errno);
  if (auto refusal = refuse_unless_plain_file(info, "open file", path.shown)) return std::move(*refusal);
  return fd;
}

std::optional<Error> append(int dir, const std::string& name, std::span<const std::uint8_t> bytes, bool create,
                            const CheckedPath& path) {
  auto fd = open_target(dir, name, O_APPEND | (create ? O_CREAT : 0), path);
  if (!fd) return std::move(fd).error();
  if (!write_all(fd->get(), bytes)) return failure("write file", path.shown, errno);
  return std::nullopt;
}

// Where the folder takes no new file (no write permission on it, or an immutable folder) but the
// file itself is writable: better a rewrite in place than no write at all.
std::optional<Error> rewrite_in_place(int dir, const std::string& name, std::span<const std::uint8_t> bytes,
                                      const CheckedPath& path) {
  auto fd = open_target(dir, name, 0, path);
  if (!fd) return std::move(fd).error();
  if (::ftruncate(fd->get(), 0) != 0 || !write_all(fd->get(), bytes) || ::fsync(fd->get()) != 0)
    return failure("write file", path.shown, errno);
  return std::nullopt;
}

std::optional<Error> replace(int dir, const std::string& name, std::span<const std::uint8_t> bytes,
                             const struct stat* existing, const CheckedPath& path) {
  const mode_t mode = existing ? (existing->st_mode & 07777) : 0666;
  std::string temporary;
  Fd fd;
  // A name taken by a write that was interrupted earlier is simply skipped.
  for (int attempt = 0; attempt < 8 && !fd.valid(); ++attempt) {
    temporary = temporary_name();
    fd = Fd(::openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid() && errno != EEXIST) break;
  }
  if (!fd.valid()) {
    if (existing && (errno == EACCES || errno == EPERM || errno == EROFS))
      return rewrite_in_place(dir, name, bytes, path);
    return failure("open file", path.shown, errno);
  }
  if (existing) (void)::fchmod(fd.get(), mode);  // keep the file's permissions, whatever the umask
  const auto fail = [&](int error) {
    ::unlinkat(dir, temporary.c_str(), 0);
    return failure("write file", path.shown, error);
  };
  if (!write_all(fd.get(), bytes)) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::renameat(dir, temporary.c_str(), dir, name.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a failure here leaves a complete file either way.
  (void)::fsync(dir);
  return std::nullopt;
}

bool stale(int dir, const char* name, std::chrono::system_clock::time_point before) {
  struct stat info {};
  if (::fstatat(dir, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) return false;
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(info.st_mtim.tv_sec) +
                                                                      std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
  return changed < before;
}

std::size_t sweep(int dir, const std::filesystem::path& folder, std::chrono::system_clock::time_point before,
                  int depth, std::span<const std::filesystem::path> skip) {
  const int listed = ::dup(dir);
  DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!entries) {
    if (listed >= 0) ::close(listed);
    return 0;
  }
  std::size_t removed = 0;
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (is_temporary_name(name)) {
      if (stale(dir, entry->d_name, before) && ::unlinkat(dir, entry->d_name, 0) == 0) ++removed;
    } else if (depth > 0 && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)) {
      folders.emplace_back(name);
    }
  }
  ::closedir(entries);
  for (const auto& name : folders) {
    const auto below = folder / name;
    if (std::find(skip.begin(), skip.end(), below) != skip.end()) continue;
    Fd child = open_folder_beneath(dir, std::span(&name, 1));
    if (child.valid()) removed += sweep(child.get(), below, before, depth - 1, skip);
  }
  return removed;
}

}  // namespace

std::optional<Error> write_whole_file(const CheckedPath& path, std::span<const std::uint8_t> bytes, bool create,
                                      bool append_bytes) {
  Fd root = open_root(path.root);
  if (!root.valid()) return failure("open file", path.shown, errno);
  Fd dir = open_folder_beneath(root.get(), std::span(path.below).first(path.below.size() - 1));
  if (!dir.valid()) return failure("open file", path.shown, errno);
  const std::string& name = path.below.back();

  struct stat existing {};
  const bool exists = ::fstatat(dir.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) return failure("open file", path.shown, errno);
  if (exists) {
    // A link, even a dangling one, is not followed: writing through it could create or change a
    // file anywhere.
    if (S_ISLNK(existing.st_mode)) return failure("open file", path.shown, ELOOP);
    if (auto refusal = refuse_unless_plain_file(existing, "open file", path.shown)) return refusal;
  } else if (!create) {
    return failure("open file", path.shown, ENOENT);
  }
  if (append_bytes) return append(dir.get(), name, bytes, create, path);
  return replace(dir.get(), name, bytes, exists ? &existing : nullptr, path);
}

bool is_temporary_name(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  const auto digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t sweep_temporaries(const std::filesystem::path& folder, std::chrono::system_clock::time_point before,
                              int depth, std::span<const std::filesystem::path> skip) {
  Fd dir = open_root(folder);
  if (!dir.valid()) return 0;
  return sweep(dir.get(), folder, before, depth, skip);
}

}  // namespace qs::services::fs
