// Starts the unchanged product executable with the page driver loaded into it, in a home of its
// own, and talks to the driver: windows, where the page lies on the screen, script in the page,
// the save dialog, closing.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace qs::testing {

class ProductProcess {
 public:
  struct Options {
    std::filesystem::path executable;
    std::filesystem::path home;               // HOME; the XDG folders go below it
    std::filesystem::path working_directory;  // empty: the home
    std::map<std::string, std::string> env;   // further variables
    std::vector<std::string> args;            // after the program name
  };
  /// `user`: run the product as this user (with its own group); only root can.
  explicit ProductProcess(Options options, std::optional<uid_t> user = std::nullopt);
  ~ProductProcess();
  ProductProcess(const ProductProcess&) = delete;
  ProductProcess& operator=(const ProductProcess&) = delete;

  // Every limit below is one for the machine the tests were written for, stretched to this one
  // (machine_speed.h).

  /// One driver command; throws std::runtime_error when the driver cannot be reached.
  nlohmann::json command(const nlohmann::json& request, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  /// Runs `body` as an async function in the page; throws with the page's error text.
  nlohmann::json eval(const std::string& body, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  /// Waits until the main window shows the start page with its bridge and its first screen drawn.
  void wait_until_ready(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  /// Waits until `script` (an async function body returning true when done) holds: the page
  /// checks it again at every change of its document, and the wait goes on across a reload.
  bool wait_for(const std::string& script, std::chrono::milliseconds timeout = std::chrono::seconds(30));

  /// The exit code once the process has ended, or nothing after the timeout (a zero timeout
  /// only looks).
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  /// Kills the product at once, and then the engine's helper processes it started: left alone,
  /// a page process runs on, its scripts and all, for seconds after its host has gone.
  void kill_now();
  pid_t pid() const { return pid_; }
  /// The engine's page (web content) processes among the product's descendants.
  std::vector<pid_t> page_processes() const;
  /// Every process the product started, directly or not, with its command name.
  std::vector<std::pair<pid_t, std::string>> descendants() const;
  const std::filesystem::path& home() const { return options_.home; }
  std::filesystem::path data_dir() const { return options_.home / ".local/share/com.vorn.quillstreak"; }

 private:
  bool connect_socket(std::chrono::milliseconds timeout);

  Options options_;
  std::filesystem::path socket_path_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::optional<int> exit_code_;
  std::string buffer_;
};

/// The product executable and the driver library, as the build placed them.
std::filesystem::path product_executable();
std::filesystem::path driver_library();

/// A fresh temporary folder, removed by the caller.
std::filesystem::path make_temp_dir(const char* prefix);

}  // namespace qs::testing
