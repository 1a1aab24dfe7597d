#include "services/fs/file_ops.h"

#include "platform/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace qs::services::fs {
namespace {

std::string os_error(int error) { return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")"; }

Error failure(const char* operation, const std::filesystem::path& shown, int error) {
  return {std::string("failed to ") + operation + " at path: " + shown.string() + " with error: " + os_error(error)};
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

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

std::string temporary_name(const std::filesystem::path& target) {
  std::uint8_t random[8] = {};
  (void)platform::system_random(random);  // a fresh draw per name, also in a forked process
  char suffix[17];
  for (int i = 0; i < 8; ++i) std::snprintf(suffix + 2 * i, 3, "%02x", random[i]);
  std::string name(1, '.');
  name += target.filename().string();
  name += ".tmp-";
  name += suffix;
  return name;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_whole_file(const std::filesystem::path& path,
                                                               const std::filesystem::path& shown) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return failure("open file", shown, errno);
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("read file", shown, errno);
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  return bytes;
}

std::optional<Error> make_directory(const std::filesystem::path& path, bool recursive,
                                      const std::filesystem::path& shown) {
  std::error_code ec;
  if (recursive) {
    std::filesystem::create_directories(path, ec);
  } else {
    std::filesystem::create_directory(path, ec);
  }
  if (ec) return failure("create directory", shown, ec.value());
  return std::nullopt;
}

std::optional<Error> write_whole_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                        bool create, bool append, const std::filesystem::path& shown) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && !create) return failure("open file", shown, ENOENT);
  if (append) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (create ? O_CREAT : 0), 0666));
    if (fd.get() < 0) return failure("open file", shown, errno);
    if (!write_all(fd.get(), bytes)) return failure("write file", shown, errno);
    return std::nullopt;
  }

  const std::filesystem::path folder = path.parent_path();
  const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
  std::filesystem::path temporary;
  Fd fd(-1);
  // A name taken by a write that was interrupted earlier is simply skipped.
  for (int attempt = 0; attempt < 8 && fd.get() < 0; ++attempt) {
    temporary = folder / temporary_name(path);
    fd = Fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (fd.get() < 0 && errno != EEXIST) break;
  }
  if (fd.get() < 0) return failure("open file", shown, errno);
  if (exists) (void)::fchmod(fd.get(), mode);  // keep the file's permissions, whatever the umask
  const auto fail = [&](int error) {
    ::unlink(temporary.c_str());
    return failure("write file", shown, error);
  };
  if (!write_all(fd.get(), bytes)) return fail(errno);
  if (::fsync(fd.get()) != 0) return fail(errno);
  if (::close(fd.release()) != 0) return fail(errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(errno);
  // Make the rename itself durable; a failure here leaves a complete file either way.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) (void)::fsync(dir.get());
  return std::nullopt;
}

}  // namespace qs::services::fs
