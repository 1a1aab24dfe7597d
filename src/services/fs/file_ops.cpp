#include "services/fs/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "services/fs/beneath.h"
#include "services/fs/op_errors.h"

namespace qs::services::fs {
namespace {

std::string os_error(int error) { return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"; }

Error forbidden(const std::filesystem::path& shown) { return {"forbidden path: " + shown.string()}; }

std::span<const std::string> parent_names(const CheckedPath& path) {
  return std::span(path.below).first(path.below.size() - 1);
}

// Creates the granted folder itself and the folders above it. They come from the application's
// configuration or the user's own grant, not from the page, so their links are followed.
std::optional<int> create_root(const std::filesystem::path& root) {
  std::filesystem::path prefix = "/";
  for (const auto& part : root.relative_path()) {
    if (part.empty()) continue;
    const std::filesystem::path parent = prefix;
    prefix /= part;
    if (::mkdir(prefix.c_str(), 0777) == 0) {
      Fd holder = open_root(parent);
      if (holder.valid()) (void)::fsync(holder.get());
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  return std::nullopt;
}

// An existing entry counts as created when it is a folder; a link to one is refused.
std::optional<int> make_one(int dir, const std::string& name) {
  if (::mkdirat(dir, name.c_str(), 0777) == 0) {
    (void)::fsync(dir);  // the new folder's entry, so that it survives a power cut
    return std::nullopt;
  }
  if (errno != EEXIST) return errno;
  struct stat info {};
  if (::fstatat(dir, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (S_ISLNK(info.st_mode)) return ELOOP;
  if (!S_ISDIR(info.st_mode)) return EEXIST;
  return std::nullopt;
}

}  // namespace

Error failure(std::string_view operation, const std::filesystem::path& shown, int error) {
  // A link on the way may lead anywhere: to the page, the path lies outside its scope.
  if (error == ELOOP) return forbidden(shown);
  return failure(operation, shown, os_error(error));
}

Error failure(std::string_view operation, const std::filesystem::path& shown, std::string_view why) {
  return {"failed to " + std::string(operation) + " at path: " + shown.string() + " with error: " + std::string(why)};
}

std::optional<Error> refuse_unless_plain_file(const struct stat& info, std::string_view operation,
                                              const std::filesystem::path& shown) {
  if (S_ISDIR(info.st_mode)) return failure(operation, shown, EISDIR);
  if (!S_ISREG(info.st_mode)) return failure(operation, shown, "not a regular file");
  if (info.st_nlink > 1) return failure(operation, shown, "the file has more than one name (a hard link)");
  return std::nullopt;
}

Result<std::vector<std::uint8_t>> read_whole_file(const CheckedPath& path) {
  Fd root = open_root(path.root);
  if (!root.valid()) return failure("open file", path.shown, errno);
  // Non-blocking, so that opening a FIFO named like a stored file cannot hang the worker.
  Fd fd = open_beneath(root.get(), path.below, O_RDONLY | O_NONBLOCK | O_NOCTTY);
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
  if (recursive) {
    if (auto error = create_root(path.root)) return fail(*error);
  }
  Fd root = open_root(path.root);
  if (!root.valid()) return fail(errno);
  if (!recursive) {
    Fd parent = open_folder_beneath(root.get(), parent_names(path));
    if (!parent.valid()) return fail(errno);
    if (auto error = make_one(parent.get(), path.below.back())) return fail(*error);
    return std::nullopt;
  }
  Fd current = std::move(root);
  for (const auto& name : path.below) {
    if (auto error = make_one(current.get(), name)) return fail(*error);
    Fd next = open_folder_beneath(current.get(), std::span(&name, 1));
    if (!next.valid()) return fail(errno);
    current = std::move(next);
  }
  return std::nullopt;
}

std::optional<Error> rename_entry(const CheckedPath& from, const CheckedPath& to) {
  const auto fail = [&](std::string why) {
    return Error{"failed to rename file at path: " + from.shown.string() + " to path: " + to.shown.string() +
                 " with error: " + why};
  };
  const auto fail_at = [&](const CheckedPath& side, int error) {
    return error == ELOOP ? forbidden(side.shown) : fail(os_error(error));
  };
  Fd from_root = open_root(from.root);
  if (!from_root.valid()) return fail_at(from, errno);
  Fd to_root = open_root(to.root);
  if (!to_root.valid()) return fail_at(to, errno);
  Fd from_dir = open_folder_beneath(from_root.get(), parent_names(from));
  if (!from_dir.valid()) return fail_at(from, errno);
  Fd to_dir = open_folder_beneath(to_root.get(), parent_names(to));
  if (!to_dir.valid()) return fail_at(to, errno);
  const std::string& old_name = from.below.back();
  const std::string& new_name = to.below.back();

  struct stat info {};
  if (::fstatat(from_dir.get(), old_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return fail(os_error(errno));
  // A folder may hold one the page must not reach (the web view's own data); moving it would
  // carry that folder out from under its refusal.
  if (S_ISDIR(info.st_mode)) return fail(os_error(EISDIR));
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
