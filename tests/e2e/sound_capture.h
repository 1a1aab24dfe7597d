// A private sound server with one null sink, and a recording of that sink's monitor, so that a
// test can hear what the product plays. Nothing of the machine's own sound set-up is used: the
// server runs in a folder of its own, without a user session, and is stopped with the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace qs::testing {

class SoundServer {
 public:
  /// Starts the server below `dir`; check `error()` before using it.
  explicit SoundServer(std::filesystem::path dir);
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  /// Empty when the server runs; otherwise why it could not start.
  [[nodiscard]] const std::string& error() const { return error_; }
  /// The value of PULSE_SERVER that reaches this server.
  [[nodiscard]] std::string address() const { return "unix:" + socket_.string(); }
  [[nodiscard]] std::string monitor() const { return "quillstreak_test.monitor"; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path socket_;
  pid_t pid_ = -1;
  std::string error_;
};

/// Records the monitor as mono 16-bit samples at 48 kHz and keeps the peak of every 10 ms
/// block. Positions are block indices: `mark()` is the block that is recorded next.
class Capture {
 public:
  static constexpr int kRate = 48000;
  static constexpr int kBlockSamples = kRate / 100;
  // Far below every sound at the moment it is stopped (the quietest, the noise, is near -34 dBFS
  // then) and above the last bits that decoders leave at the end of a sound.
  static constexpr double kQuietDb = -70;

  Capture(const SoundServer& server);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] std::size_t mark();
  /// Waits for `blocks` consecutive blocks louder than `db` at or after `from`; answers the
  /// first of them, or nothing after `timeout`.
  std::optional<std::size_t> wait_loud(std::size_t from, double db, std::size_t blocks,
                                       std::chrono::milliseconds timeout);
  /// Waits until the recording reaches `until` (or the recorder ends); false if it ended.
  bool wait_until(std::size_t until, std::chrono::milliseconds timeout);
  /// Loudest block in [from, to), in dBFS (-120 for digital silence).
  [[nodiscard]] double peak_db(std::size_t from, std::size_t to);
  /// The first block in [from, from + within] from which `hold` blocks are all quiet, or
  /// nothing; waits as long as the recording needs to cover that stretch.
  std::optional<std::size_t> quiet_from(std::size_t from, std::size_t within, std::size_t hold);

  static std::size_t blocks(std::chrono::milliseconds duration) {
    return static_cast<std::size_t>(duration.count() / 10);
  }

 private:
  void read_loop(int fd);

  pid_t pid_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable grown_;
  std::vector<float> peaks_;  // dBFS per block
  bool ended_ = false;
  std::string error_;
};

}  // namespace qs::testing
