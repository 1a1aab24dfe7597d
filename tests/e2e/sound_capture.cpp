/*
 * Starts a private pulseaudio with a single null sink and waits until its socket accepts
 * connections; a Capture then runs parec on that sink's monitor and pipes raw samples to its own
 * reader thread. The thread turns every 480 samples into one peak value in dBFS and appends it to
 * `peaks_` under `mutex_`, waking `grown_`. The waiting and measuring methods read `peaks_` under
 * the same mutex, so callers on other threads see whole blocks only. A Capture needs a SoundServer
 * whose `error()` is empty.
 */
#include "e2e/sound_capture.h"

#include "driver/machine_speed.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qs::testing {
namespace {

namespace fs = std::filesystem;

bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  // An empty entry, as from a trailing colon, is tried as "/program".
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

/// fork + exec with extra variables; the child's standard output goes to `out_fd` (or is
/// dropped) and its errors to `err_path`.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env, int out_fd,
            const fs::path& err_path) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // putenv keeps the pointer, not a copy; the strings stay valid in the child's copy of the
  // caller's memory until execvp replaces it.
  for (const auto& entry : extra_env) putenv(const_cast<char*>(entry.c_str()));
  const int null_fd = ::open("/dev/null", O_RDWR);
  const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  dup2(null_fd, 0);
  // An `out_fd` below zero sends standard output to /dev/null.
  dup2(out_fd >= 0 ? out_fd : null_fd, 1);
  dup2(err_fd >= 0 ? err_fd : null_fd, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

bool exited(pid_t pid) {
  int status = 0;
  // Does not block; true only when this call reaps the child.
  return waitpid(pid, &status, WNOHANG) == pid;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // Up to 200 checks 10 ms apart, about 2 s, before SIGKILL and a blocking wait that reaps the
  // child.
  for (int i = 0; i < 200; ++i) {
    if (exited(pid)) return;
    usleep(10'000);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool can_connect(const fs::path& socket_path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // `addr` is zero-filled and at most size − 1 bytes are copied, so the path stays terminated even
  // when cut short.
  std::strncpy(addr.sun_path, socket_path.c_str(), sizeof addr.sun_path - 1);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

std::string tail_of(const fs::path& file) {
  std::ifstream in(file);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only the last 600 characters, to keep error messages short.
  return text.size() > 600 ? text.substr(text.size() - 600) : text;
}

}  // namespace

SoundServer::SoundServer(fs::path dir) : dir_(std::move(dir)) {
  for (const char* tool : {"pulseaudio", "parec"})
    if (!on_path(tool)) {
      error_ = std::string(tool) + " is not installed (scripts/setup.sh --test installs pulseaudio and pulseaudio-utils)";
      return;
    }
  const fs::path run = dir_ / "run";
  fs::create_directories(run);
  socket_ = run / "native";
  // No configuration file, no session bus, no real-time threads: just a sink that plays to
  // nowhere at 48 kHz, and a socket that any local client may use.
  pid_ = spawn({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--realtime=no",
                "--high-priority=no", "--disable-shm=yes", "--log-level=warning",
                "-L", "module-null-sink sink_name=quillstreak_test rate=48000 channels=2",
                "-L", "module-native-protocol-unix socket=" + socket_.string() + " auth-anonymous=1"},
               {"HOME=" + dir_.string(), "XDG_RUNTIME_DIR=" + run.string(), "PULSE_RUNTIME_PATH=" + run.string(),
                "XDG_CONFIG_HOME=" + (dir_ / "config").string()},
               -1, dir_ / "server.log");
  // The limit grows on slow machines through `scaled`; a server that dies early ends the wait at
  // once, with its log as the reason.
  const auto deadline = std::chrono::steady_clock::now() + scaled(std::chrono::seconds(20));
  while (std::chrono::steady_clock::now() < deadline) {
    if (can_connect(socket_)) return;
    if (exited(pid_)) {
      pid_ = -1;
      error_ = "pulseaudio did not start: " + tail_of(dir_ / "server.log");
      return;
    }
    usleep(20'000);
  }
  error_ = "pulseaudio did not open its socket in 20 s: " + tail_of(dir_ / "server.log");
}

SoundServer::~SoundServer() { stop(pid_); }

Capture::Capture(const SoundServer& server) {
  int pipe_fds[2];
  // Both ends close on exec; dup2 onto descriptor 1 makes a copy without that flag, so parec keeps
  // only the write end as its standard output.
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error_ = "pipe failed";
    return;
  }
  pid_ = spawn({"parec", "--server=" + server.address(), "--device=" + server.monitor(), "--format=s16le",
                "--rate=48000", "--channels=1", "--latency-msec=20", "--raw"},
               {}, pipe_fds[1], "/dev/null");
  // With the parent's write end closed, read returns 0 once parec exits, which ends `read_loop`.
  close(pipe_fds[1]);
  reader_ = std::thread([this, fd = pipe_fds[0]] { read_loop(fd); });
  // The recorder runs once the first samples arrive.
  if (!wait_until(1, std::chrono::seconds(10))) error_ = "parec recorded nothing from " + server.monitor();
}

Capture::~Capture() {
  // parec must stop first: its exit closes the pipe, so the reader thread leaves its loop and the
  // join can finish.
  stop(pid_);
  if (reader_.joinable()) reader_.join();
}

void Capture::read_loop(int fd) {
  std::vector<std::int16_t> pending;
  char chunk[8192];
  // A read may end halfway through a 2-byte sample; for example, 8191 bytes give 4095 samples and
  // one byte that is joined with the first byte of the next read.
  std::size_t odd = 0;  // a half sample carried over between reads
  char carry = 0;
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    std::size_t i = 0;
    if (odd) {
      std::int16_t s;
      const char bytes[2] = {carry, chunk[0]};
      std::memcpy(&s, bytes, 2);
      pending.push_back(s);
      i = 1;
      odd = 0;
    }
    for (; i + 1 < static_cast<std::size_t>(n); i += 2) {
      std::int16_t s;
      std::memcpy(&s, chunk + i, 2);
      pending.push_back(s);
    }
    if (i < static_cast<std::size_t>(n)) {
      carry = chunk[i];
      odd = 1;
    }
    std::vector<float> done;
    std::size_t used = 0;
    // Each block is 480 samples, 10 ms at 48 kHz; samples short of a full block stay in `pending`.
    // A peak of 16384 gives 20·log10(0.5) ≈ −6.0 dBFS, and a silent block is set to −120.
    for (; used + kBlockSamples <= pending.size(); used += kBlockSamples) {
      int peak = 0;
      for (std::size_t k = used; k < used + kBlockSamples; ++k) peak = std::max(peak, std::abs(int{pending[k]}));
      done.push_back(peak == 0 ? -120.0f : static_cast<float>(20.0 * std::log10(peak / 32768.0)));
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
    if (!done.empty()) {
      // Blocks from one read are published together, so the lock is taken once per read.
      std::lock_guard lock(mutex_);
      peaks_.insert(peaks_.end(), done.begin(), done.end());
      grown_.notify_all();
    }
  }
  close(fd);
  std::lock_guard lock(mutex_);
  // Lets every waiter stop waiting for blocks that will never come.
  ended_ = true;
  grown_.notify_all();
}

std::size_t Capture::mark() {
  std::lock_guard lock(mutex_);
  return peaks_.size();
}

bool Capture::wait_until(std::size_t until, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // Samples come at the speaker's pace; the limit allows for a slow start of the recorder.
  return grown_.wait_for(lock, scaled(timeout), [&] { return ended_ || peaks_.size() >= until; }) &&
         peaks_.size() >= until;
}

std::optional<std::size_t> Capture::wait_loud(std::size_t from, double db, std::size_t blocks,
                                              std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  std::unique_lock lock(mutex_);
  std::size_t run = 0;
  // Counts consecutive loud blocks; with `blocks` 3 and blocks 5, 6 and 7 above `db`, it answers
  // 5.
  for (std::size_t i = from;; ++i) {
    while (i >= peaks_.size()) {
      // The absolute deadline keeps spurious wakeups from extending the total wait.
      if (ended_ || grown_.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
    }
    run = peaks_[i] > db ? run + 1 : 0;
    if (run == blocks) return i + 1 - blocks;
  }
}

double Capture::peak_db(std::size_t from, std::size_t to) {
  std::lock_guard lock(mutex_);
  // `to` is clamped to what has been recorded; an empty range answers −120.
  to = std::min(to, peaks_.size());
  float peak = -120;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, peaks_[i]);
  return peak;
}

std::optional<std::size_t> Capture::quiet_from(std::size_t from, std::size_t within, std::size_t hold) {
  // Allows 10 ms per block plus 10 s; for example, `within` 100 and `hold` 220 give 13 200 ms.
  if (!wait_until(from + within + hold, std::chrono::milliseconds((within + hold) * 10 + 10'000))) return std::nullopt;
  std::lock_guard lock(mutex_);
  std::size_t run = 0;
  for (std::size_t i = from; i < from + within + hold; ++i) {
    // A block at exactly `kQuietDb` counts as quiet; any louder block restarts the count, so the
    // answer is the first start of `hold` quiet blocks in a row.
    run = peaks_[i] <= kQuietDb ? run + 1 : 0;
    if (run == hold) return i + 1 - hold;
  }
  return std::nullopt;
}

}  // namespace qs::testing
