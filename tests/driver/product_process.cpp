/*
 * Launches the product as a child process with the driver library preloaded and a home of its own,
 * then talks to that driver over a Unix socket at home/.driver.sock, one JSON request line out and
 * one answer line back. The constructor forks and execs the product; command connects on first use
 * through connect_socket and keeps bytes read past an answer in buffer_ for the next call. eval,
 * wait_for and wait_until_ready are built on command. wait_exit and kill_now reap the child and
 * record exit_code_, which the destructor checks before killing. descendants walks /proc to find
 * the engine's helper processes.
 */
#include "driver/product_process.h"

#include "driver/machine_speed.h"
#include "driver/test_files.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <grp.h>
#include <pwd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

#ifndef QS_PRODUCT_EXECUTABLE
#error "QS_PRODUCT_EXECUTABLE must name the product"
#endif

namespace qs::testing {

std::filesystem::path product_executable() { return QS_PRODUCT_EXECUTABLE; }
std::filesystem::path driver_library() { return QS_DRIVER_LIBRARY; }

std::filesystem::path make_temp_dir(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  // mkdtemp replaces the six X's in place and creates the directory, so pattern ends up holding
  // the real path, e.g. "/tmp/qs-" followed by six generated characters.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

ProductProcess::ProductProcess(Options options, std::optional<uid_t> user) : options_(std::move(options)) {
  socket_path_ = options_.home / ".driver.sock";
  std::filesystem::create_directories(options_.home);
  std::filesystem::remove(socket_path_);  // left by an earlier run in the same home
  // The parent's environment goes into a map so that later assignments replace variables by name;
  // an entry without '=' is dropped.
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const auto eq = entry.find('=');
    if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  env["HOME"] = options_.home.string();
  env["XDG_DATA_HOME"] = (options_.home / ".local/share").string();
  env["XDG_CONFIG_HOME"] = (options_.home / ".config").string();
  env["XDG_CACHE_HOME"] = (options_.home / ".cache").string();
  env["LD_PRELOAD"] = driver_library().string();
  env["QS_DRIVER_SOCKET"] = socket_path_.string();
  // Applied last, so a test's own variables win over every value set above, HOME and LD_PRELOAD
  // included.
  for (const auto& [k, v] : options_.env) env[k] = v;
  // Built before the fork; the child only takes pointers into these strings.
  std::vector<std::string> entries;
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);

  const std::string exe = options_.executable.empty() ? product_executable().string() : options_.executable.string();
  const std::filesystem::path cwd = options_.working_directory.empty() ? options_.home : options_.working_directory;
  // Looked up before the fork: only async-signal-safe calls may follow it.
  gid_t group = 0;
  if (user) {
    const passwd* entry = getpwuid(*user);
    // A user with no passwd entry gets a group id equal to its user id.
    group = entry ? entry->pw_gid : static_cast<gid_t>(*user);
  }
  // If fork fails, pid_ is -1, which kill_now treats as nothing to kill.
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> envp;
    for (auto& e : entries) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Groups must be dropped before setuid, while the process may still change them. Exit codes
    // 125, 126 and 127 tell apart a failed user switch, chdir and exec; wait_exit reports them
    // like any other exit code.
    if (user && (setgroups(0, nullptr) != 0 || setgid(group) != 0 || setuid(*user) != 0)) _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (auto& a : options_.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(exe.c_str(), argv.data(), envp.data());
    _exit(127);
  }
}

ProductProcess::~ProductProcess() {
  if (fd_ >= 0) close(fd_);
  // Only a child not yet reaped is killed: once exit_code_ is set, the pid may already belong to
  // another process.
  if (!exit_code_) kill_now();
}

void ProductProcess::kill_now() {
  if (pid_ <= 0 || exit_code_) return;
  // Collected before the kill, because once the product dies its children are reparented and no
  // longer lead back to pid_ in /proc.
  const auto helpers = descendants();
  ::kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  // Same convention wait_exit uses for a death by signal.
  exit_code_ = -SIGKILL;
  for (const auto& [pid, name] : helpers) ::kill(pid, SIGKILL);
}

std::optional<int> ProductProcess::wait_exit(std::chrono::milliseconds timeout) {
  if (exit_code_) return exit_code_;
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  // At least one look, so that a zero timeout sees a process that has already ended.
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      // A normal exit gives 0 to 255; a death by signal gives the negative signal number, e.g. -15
      // for SIGTERM.
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      return exit_code_;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::vector<pid_t> ProductProcess::page_processes() const {
  std::vector<pid_t> pages;
  // The kernel keeps 15 bytes of a process name: "WebKitWebProcess" shows as "WebKitWebProces".
  for (const auto& [pid, name] : descendants())
    if (name.starts_with("WebKitWebProces")) pages.push_back(pid);
  return pages;
}

// A stat line reads "pid (comm) state ppid ...". The name lies between the first '(' and the last
// ')' because it may itself hold parentheses or spaces. The parent id starts four characters after
// the last ')', past ") S ". E.g. "812 (a) b) S 800" gives name "a) b" and parent 800.
std::vector<std::pair<pid_t, std::string>> ProductProcess::descendants() const {
  struct Entry {
    pid_t pid, parent;
    std::string name;
  };
  std::vector<Entry> all;
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator("/proc", ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const auto& entry = *it;
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const auto open = line.find('('), close = line.rfind(')');
    // A process that ended between listing and reading yields an empty line and is skipped.
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
    all.push_back({std::stoi(name), std::atoi(line.c_str() + close + 4), line.substr(open + 1, close - open - 1)});
  }
  // Breadth first: family grows while the loop walks it, so grandchildren are found in later
  // rounds. The product itself is not in the result.
  std::vector<pid_t> family{pid_};
  std::vector<std::pair<pid_t, std::string>> found;
  for (std::size_t i = 0; i < family.size(); ++i)
    for (const auto& e : all)
      if (e.parent == family[i]) {
        family.push_back(e.pid);
        found.emplace_back(e.pid, e.name);
      }
  return found;
}

// Retries every 50 ms until the driver inside the product listens; it answers false at once if the
// product has already ended.
bool ProductProcess::connect_socket(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  while (std::chrono::steady_clock::now() < deadline) {
    if (wait_exit(std::chrono::milliseconds(0))) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket_path_.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
      fd_ = fd;
      return true;
    }
    close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

nlohmann::json ProductProcess::command(const nlohmann::json& request, std::chrono::milliseconds timeout) {
  // Connects on the first command, allowing up to 30 s (stretched).
  if (fd_ < 0 && !connect_socket(std::chrono::seconds(30))) throw std::runtime_error("the page driver is not reachable");
  const std::string line = request.dump() + "\n";
  // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE to the test process; a
  // short send counts as failure.
  if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("the page driver went away");
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  for (;;) {
    // Answers are paired with requests by order alone: one line per request.
    const auto nl = buffer_.find('\n');
    if (nl != std::string::npos) {
      const std::string answer = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return nlohmann::json::parse(answer);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("the page driver did not answer " + request.dump().substr(0, 200));
    pollfd p{fd_, POLLIN, 0};
    // Waits at most 1 s at a time so that the deadline is checked again; a timeout or an
    // interrupted poll just loops.
    if (poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    // Zero means the driver closed the socket.
    if (n <= 0) throw std::runtime_error("the page driver went away");
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

nlohmann::json ProductProcess::eval(const std::string& body, std::chrono::milliseconds timeout) {
  const auto answer = command({{"cmd", "eval"}, {"js", body}}, timeout);
  // A reply without "ok": true is a failure, with empty text when it carries no "error".
  if (!answer.value("ok", false)) throw std::runtime_error("page script failed: " + answer.value("error", std::string()));
  return answer["value"];
}

// The waiting itself happens in the page, with the prelude's waitFor: the test's script runs
// again at every change of the document until it answers true or the time is up. One call
// covers the whole wait; a reload ends the call, and the wait goes on in the new page.
bool ProductProcess::wait_for(const std::string& script, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  while (std::chrono::steady_clock::now() < deadline) {
    // The page multiplies its limit by SLOWNESS, so what is left is divided back: with slowness 2
    // and 8000 ms left, the page is given 4000 and waits 8000.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // waitFor stretches its limit itself; what is left here has been stretched already.
    const std::string waiting = kPagePrelude + "return await waitFor(async () => (await (async () => {\n" + script +
                                "\n})()) === true, " + std::to_string(static_cast<double>(left.count()) / slowness()) + ");";
    // Only a value of exactly true ends the wait; the test's own result is compared with === true,
    // so other truthy answers do not count.
    try {
      // The answer may come up to the whole wait later; the command's own limit is unscaled.
      if (command({{"cmd", "eval"}, {"js", waiting}}, left + std::chrono::seconds(10)).value("value", nlohmann::json()) == true)
        return true;
    } catch (const std::runtime_error&) {
      // The driver went away with a page that was reloading, or the product is gone.
      if (wait_exit(std::chrono::milliseconds(0))) return false;
    }
    // A failed round is retried with whatever time is left.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void ProductProcess::wait_until_ready(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  while (std::chrono::steady_clock::now() < deadline) {
    if (wait_exit(std::chrono::milliseconds(0))) throw std::runtime_error("the product ended before its page was ready");
    const auto windows = command({{"cmd", "windows"}});
    for (const auto& w : windows["value"])
      if (w.contains("uri") && w["uri"].get<std::string>().starts_with("quillstreak://") && !w.value("loading", true) &&
          wait_for("return document.readyState === 'complete' && !!window.hostBridge && "
                   "!!document.getElementById('root')?.firstElementChild;",
                   std::chrono::seconds(5)))
        return;
    // The window and its first load are the engine's, with no event the driver hears: look again soon.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Reached when no round found a ready window before the deadline.
  throw std::runtime_error("the product's page did not become ready");
}

}  // namespace qs::testing
