// One running instance per user and data folder, with a session bus and without one: a second
// start hands over to the running instance and ends with exit code 0 before it touches
// anything, so that no session is lost between two windows and no write of the first is swept
// away; starts on different data folders stay apart.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "driver/machine_speed.h"
#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A session bus of the test's own, which starts no services.
class PrivateBus {
 public:
  explicit PrivateBus(const fs::path& folder) {
    const fs::path config = folder / "bus.conf";
    write_text(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                       "<busconfig><type>session</type><listen>unix:dir=" + folder.string() + "</listen>"
                       "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(pipe_fds[1], 3);
      const std::string config_arg = "--config-file=" + config.string();
      ::execlp("dbus-daemon", "dbus-daemon", config_arg.c_str(), "--nofork", "--print-address=3", nullptr);
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    char buffer[512];
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer - 1);
    ::close(pipe_fds[0]);
    if (n <= 0) throw std::runtime_error("dbus-daemon did not start");
    address_.assign(buffer, static_cast<std::size_t>(n));
    while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\0')) address_.pop_back();
  }
  ~PrivateBus() {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

enum class Bus { None, Private };

class SingleInstance : public ::testing::TestWithParam<Bus> {
 protected:
  void SetUp() override {
    root = make_temp_dir("quillstreak-instance");
    fs::create_directories(root / "runtime");
    if (GetParam() == Bus::Private) bus = std::make_unique<PrivateBus>(root / "runtime");
  }
  void TearDown() override {
    bus.reset();
    fs::remove_all(root);
  }
  // The environment of a start on the data folder `share`: its own home (and so its own driver
  // socket), the data folder shared with every start given the same `share`.
  std::map<std::string, std::string> env(const std::string& share = "share") const {
    return {{"XDG_DATA_HOME", (root / share).string()},
            {"XDG_CONFIG_HOME", (root / "config").string()},
            {"XDG_CACHE_HOME", (root / "cache").string()},
            // With no address, GIO would look for the user's bus in the runtime folder.
            {"XDG_RUNTIME_DIR", (root / "runtime").string()},
            {"DBUS_SESSION_BUS_ADDRESS", bus ? bus->address() : ""}};
  }
  ProductProcess::Options start(const std::string& home, const std::string& share = "share") const {
    return {{}, root / home, {}, env(share), {}};
  }
  // A start of the product alone (no driver), waited for; its standard error in `err`. A start
  // that does not end on its own is ended after a while (exit code 124).
  int start_alone(const fs::path& err) const {
    const auto limit = std::chrono::duration_cast<std::chrono::seconds>(scaled(std::chrono::seconds(30)));
    std::string command = "timeout " + std::to_string(limit.count()) + " env";
    for (const auto& [name, value] : env()) command += " " + name + "='" + value + "'";
    command += " HOME='" + (root / "alone").string() + "' '" + product_executable().string() + "' >/dev/null 2>'" +
               err.string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::size_t main_windows(ProductProcess& product) {
    std::size_t count = 0;
    const json windows = product.command({{"cmd", "windows"}})["value"];
    for (const auto& w : windows) count += w.contains("uri");
    return count;
  }

  fs::path root;
  std::unique_ptr<PrivateBus> bus;
};

TEST_P(SingleInstance, OfTwoStartsAtOnceOneShowsItsWindowAndTheOtherEndsWithZero) {
  for (int trial = 0; trial < 20; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    ProductProcess a(start("a"));
    ProductProcess b(start("b"));
    ProductProcess* ended = nullptr;
    ASSERT_TRUE(eventually([&] {
      ended = a.wait_exit(std::chrono::milliseconds(0)) ? &a : b.wait_exit(std::chrono::milliseconds(0)) ? &b : nullptr;
      return ended != nullptr;
    }, std::chrono::seconds(30)));
    ProductProcess& running = ended == &a ? b : a;
    EXPECT_EQ(ended->wait_exit(std::chrono::milliseconds(0)), 0);
    ASSERT_TRUE(eventually([&] { return main_windows(running) == 1; }, std::chrono::seconds(30)));
    EXPECT_FALSE(running.wait_exit(std::chrono::milliseconds(0)));
    running.command({{"cmd", "close"}});
    EXPECT_EQ(running.wait_exit(std::chrono::seconds(30)), 0);
  }
}

TEST_P(SingleInstance, StartsOnDifferentDataFoldersStayApart) {
  ProductProcess a(start("a", "share-a"));
  ProductProcess b(start("b", "share-b"));
  a.wait_until_ready();
  b.wait_until_ready();
  EXPECT_EQ(main_windows(a), 1u);
  EXPECT_EQ(main_windows(b), 1u);
  for (ProductProcess* product : {&a, &b}) {
    product->command({{"cmd", "close"}});
    EXPECT_EQ(product->wait_exit(std::chrono::seconds(30)), 0);
  }
}

// The first instance is writing a large file (its temporary beside the target) when a second
// start comes: the second ends without sweeping it away, and the write lands whole.
TEST_P(SingleInstance, AStartDuringALargeWriteOfTheFirstLeavesTheWriteAlone) {
  ProductProcess first(start("a"));
  first.wait_until_ready();
  const fs::path folder = root / "share/com.vorn.quillstreak/quillstreak";
  first.eval("await hostBridge.invoke('plugin:fs|mkdir', { path: 'quillstreak', options: { baseDir: 14, recursive: true } });"
             "window.bigWrite = hostBridge.invoke('plugin:fs|write_text_file', new Uint8Array(200 * 1024 * 1024).fill(67),"
             "  { headers: { path: 'quillstreak%2Fbig.txt', options: '{\"baseDir\":14}' } }).then(() => 'wrote', String);"
             "return true;");
  const auto temporary = [&] {
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string().starts_with(".qs-")) return true;
    return false;
  };
  ASSERT_TRUE(eventually(temporary, std::chrono::seconds(60))) << "the write never began";
  EXPECT_EQ(start_alone(root / "second.err"), 0);
  EXPECT_EQ(first.eval("return await window.bigWrite;", std::chrono::seconds(120)), "wrote");
  EXPECT_EQ(fs::file_size(folder / "big.txt"), 200u * 1024u * 1024u);
  EXPECT_FALSE(temporary());
  first.command({{"cmd", "close"}});
  EXPECT_EQ(first.wait_exit(std::chrono::seconds(30)), 0);
}

// Hidden, the running window comes back when a second start asks for it; without a bus the
// second start cannot reach it, and says why it ends.
TEST_P(SingleInstance, ASecondStartBringsTheRunningWindowBackOrSaysWhyItEnds) {
  ProductProcess first(start("a"));
  first.wait_until_ready();
  const std::string window = "$(xdotool search --sync --onlyvisible --pid " + std::to_string(first.pid()) + " | head -1)";
  ASSERT_EQ(std::system(("xdotool windowunmap --sync " + window).c_str()), 0);
  ASSERT_TRUE(first.wait_for("return document.visibilityState === 'hidden';"));
  const fs::path err = root / "second.err";
  EXPECT_EQ(start_alone(err), 0);
  if (GetParam() == Bus::Private) {
    EXPECT_TRUE(first.wait_for("return document.visibilityState === 'visible';")) << read_text(err);
    EXPECT_EQ(read_text(err), "");
  } else {
    EXPECT_EQ(read_text(err), "quillstreak: already running with its data in " +
                                  (root / "share/com.vorn.quillstreak").string() + "; this start ends\n");
  }
  first.command({{"cmd", "close"}});
  EXPECT_EQ(first.wait_exit(std::chrono::seconds(30)), 0);
}

INSTANTIATE_TEST_SUITE_P(Buses, SingleInstance, ::testing::Values(Bus::None, Bus::Private),
                         [](const auto& param_info) { return param_info.param == Bus::None ? "WithoutABus" : "OnAPrivateBus"; });

}  // namespace
}  // namespace qs::testing
