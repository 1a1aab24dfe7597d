#include "services/fs/temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/platform.h"
#include "services/fs/file_ops.h"

namespace qs::services::fs {
namespace {

// Short whatever the target's name (a 255-byte name must still get a temporary beside it), and
// recognisable for the sweep.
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

using Identity = std::pair<dev_t, ino_t>;

Identity identity_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

struct Sweep {
  std::chrono::system_clock::time_point before;
  std::set<Identity> skip;
  std::set<Identity> seen;  // a link may lead back to a folder already swept
  std::size_t removed = 0;
};

bool older_than(const struct stat& info, std::chrono::system_clock::time_point before) {
  const auto since_epoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
  const auto changed = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch));
  return changed < before;
}

// Removes the temporary unless a write holds it. The lock is taken on what the name stands for
// and kept while the name goes: a writer that waited for it meanwhile finds the name gone and
// makes another temporary.
bool remove_if_left_behind(int dir, const char* name, const Sweep& sweep) {
  struct stat seen {};
  if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) return false;
  if (!older_than(seen, sweep.before)) return false;  // this run's own, or another's just begun
  Fd fd(::openat(dir, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) fd = Fd(::openat(dir, name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return false;  // cannot tell whose it is: left alone
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
  struct stat held {};
  if (::fstat(fd.get(), &held) != 0 || identity_of(held) != identity_of(seen)) return false;
  return ::unlinkat(dir, name, 0) == 0;
}

void sweep_folder(int dir, int depth, Sweep& sweep) {
  struct stat info {};
  if (::fstat(dir, &info) != 0 || sweep.skip.contains(identity_of(info))) return;
  if (!sweep.seen.insert(identity_of(info)).second) return;
  const int listed = ::dup(dir);
  DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!entries) {
    if (listed >= 0) ::close(listed);
    return;
  }
  std::vector<std::string> folders;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (is_temporary_name(name)) {
      sweep.removed += remove_if_left_behind(dir, entry->d_name, sweep) ? 1 : 0;
    } else if (depth > 0 && (entry->d_type == DT_DIR || entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)) {
      folders.emplace_back(name);
    }
  }
  ::closedir(entries);
  // Links are followed, as writes follow them: a write through a link leaves its temporary in
  // the folder the link leads to.
  for (const auto& name : folders) {
    Fd child(::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (child.valid()) sweep_folder(child.get(), depth - 1, sweep);
  }
}

}  // namespace

std::optional<Temporary> make_temporary(int dir, mode_t mode) {
  // A name taken by a write that was interrupted earlier is simply skipped.
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string name = temporary_name();
    Fd fd(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (fd.valid()) {
      // Another instance's sweep may take a new temporary in the moment between its making and
      // its lock; then its name is gone (or about to go), and the write makes another.
      if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
      struct stat mine {}, named {};
      if (::fstat(fd.get(), &mine) == 0 && ::fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          identity_of(mine) == identity_of(named))
        return Temporary{std::move(fd), std::move(name)};
      continue;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool is_temporary_name(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size()) return false;
  if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return false;
  const auto digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::size_t sweep_temporaries(const std::filesystem::path& folder, std::chrono::system_clock::time_point before,
                              int depth, std::span<const std::filesystem::path> skip) {
  Sweep sweep{before, {}, {}, 0};
  for (const auto& skipped : skip) {
    struct stat info {};
    if (::stat(skipped.c_str(), &info) == 0) sweep.skip.insert(identity_of(info));
  }
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return 0;
  sweep_folder(dir.get(), depth, sweep);
  return sweep.removed;
}

}  // namespace qs::services::fs
