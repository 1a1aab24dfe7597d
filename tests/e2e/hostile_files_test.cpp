// Files and bodies that used to abort, hang or swell the release executable: a sparse 1 TiB
// settings file read at every start, a FIFO named like the session list, and a 300 MiB body.
// Each is refused with its text, the host keeps answering, its resident memory stays within the
// bound stated below, and closing the window still ends it with exit code 0.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string read_request(const std::string& name) {
  return "try { await hostBridge.invoke('plugin:fs|read_text_file', { path: 'quillstreak/" + name +
         "', options: { baseDir: 14 } }); return 'read'; } catch (e) { return String(e); }";
}

// A raw body sent by hand with the host's key (taken from the bridge's own request), as a page
// that skipped the bridge's check would: the host reads it off the main thread up to its limit
// and refuses it.
const char* kForgedHugeWrite = R"(
  let key;
  const fetch0 = window.fetch;
  window.fetch = (url, init) => { key = init.headers.get('Quill-Invoke-Key'); return fetch0(url, init); };
  try { await hostBridge.invoke('plugin:app|version', {}); } finally { window.fetch = fetch0; }
  const r = await fetch('quillstreak-ipc://localhost/' + encodeURIComponent('plugin:fs|write_text_file'), {
    method: 'POST', body: new Uint8Array(300 * 1024 * 1024).fill(65),
    headers: { 'Content-Type': 'application/octet-stream', 'Quill-Invoke-Key': key,
               path: 'quillstreak%2Fbig.txt', options: '{"baseDir":14}' } });
  return { status: r.status, text: await r.text() };)";

// The bounds, over the host's resident memory at start. Refused by the bridge, the body never
// leaves the page. Sent by hand, the engine has already put about twice the body into the host's
// process before the host sees the request (2.0 times, measured with WebKitGTK 2.50), and the host
// reads at most its limit before refusing; 256 MiB more leave room for the engine's own variance.
// Afterwards the host is back where it started, give or take its caches.
constexpr long kMiB = 1024;
constexpr long kBody = 300 * kMiB;
constexpr long kBridgeSlackKib = 32 * kMiB;
constexpr long kForgedBoundKib = 2 * kBody + 256 * kMiB + 256 * kMiB;
constexpr long kSettledSlackKib = 64 * kMiB;

TEST(HostileFiles, ASparseFileAFifoAndAHugeBodyAreRefusedAndTheHostEndsCleanly) {
  const fs::path root = make_temp_dir("quillstreak-hostile");
  const fs::path home = root / "home";
  const fs::path data = home / ".local/share/com.vorn.quillstreak/quillstreak";
  fs::create_directories(data);
  write_text(data / "settings.json", "");
  fs::resize_file(data / "settings.json", std::uintmax_t{1} << 40);  // sparse: 1 TiB, read at every start
  ASSERT_EQ(::mkfifo((data / "sessions.json").c_str(), 0644), 0);

  ProductProcess product({{}, home, {}, {}, {}});
  product.wait_until_ready();
  const pid_t pid = product.pid();
  const long start_kib = status_kib(pid, "VmRSS");

  EXPECT_EQ(product.eval(read_request("settings.json")),
            "failed to read file at path: " + (data / "settings.json").string() +
                " with error: the file is larger than 268435456 bytes");
  EXPECT_EQ(product.eval(read_request("sessions.json")),
            "failed to open file at path: " + (data / "sessions.json").string() + " with error: not a regular file");

  // Through the page's bridge the body never leaves the page; sent by hand, the host reads what
  // its limit allows, off the main thread, and refuses.
  EXPECT_EQ(product.eval("try { await hostBridge.invoke('plugin:fs|write_text_file', new Uint8Array(300 * 1024 * 1024), "
                         "{ headers: { path: 'quillstreak%2Fbig.txt', options: '{\"baseDir\":14}' } }); return 'wrote'; }"
                         " catch (e) { return String(e); }",
                         std::chrono::seconds(120)),
            "the request body is larger than 268435456 bytes");
  const long after_bridge_kib = status_kib(pid, "VmHWM");
  EXPECT_EQ(product.eval(kForgedHugeWrite, std::chrono::seconds(120)),
            (json{{"status", 400}, {"text", "the request body is larger than 268435456 bytes"}}));
  const long peak_kib = status_kib(pid, "VmHWM");
  EXPECT_EQ(product.eval(read_request("big.txt")), "failed to open file at path: " + (data / "big.txt").string() +
                                                      " with error: No such file or directory (os error 2)");
  // Still answering: an ordinary write and its read.
  EXPECT_EQ(product.eval("await hostBridge.invoke('plugin:fs|write_text_file', new TextEncoder().encode('ok'), "
                         "{ headers: { path: 'quillstreak%2Fsmall.txt', options: '{\"baseDir\":14}' } });"
                         "return new TextDecoder().decode(await hostBridge.invoke('plugin:fs|read_text_file', "
                         "{ path: 'quillstreak/small.txt', options: { baseDir: 14 } }));"),
            "ok");
  // The engine lets go of the body it copied soon after the answer; the host keeps nothing.
  const auto settle_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  long settled_kib = status_kib(pid, "VmRSS");
  while (settled_kib > start_kib + kSettledSlackKib && std::chrono::steady_clock::now() < settle_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    settled_kib = status_kib(pid, "VmRSS");
  }
  std::printf("host memory: %ld MiB at start, peak %ld MiB after the bridge refused 300 MiB, peak %ld MiB after the "
              "host refused 300 MiB sent by hand, %ld MiB once settled\n",
              start_kib / 1024, after_bridge_kib / 1024, peak_kib / 1024, settled_kib / 1024);
  EXPECT_LT(after_bridge_kib - start_kib, kBridgeSlackKib);
  EXPECT_LT(peak_kib - start_kib, kForgedBoundKib);
  EXPECT_LE(settled_kib - start_kib, kSettledSlackKib);

  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

// The XDG rules say to ignore a relative value; the program starts and keeps its files below
// the home folder instead of refusing to start.
TEST(HostileFiles, ARelativeXdgDataHomeIsIgnored) {
  const fs::path root = make_temp_dir("quillstreak-xdg");
  const fs::path home = root / "home";
  ProductProcess product({{}, home, {}, {{"XDG_DATA_HOME", "relative/share"}}, {}});
  product.wait_until_ready();
  product.eval("await hostBridge.invoke('plugin:fs|mkdir', { path: 'quillstreak', options: { baseDir: 14, recursive: true } });"
               "await hostBridge.invoke('plugin:fs|write_text_file', new TextEncoder().encode('{}'), "
               "{ headers: { path: 'quillstreak%2Fsettings.json', options: '{\"baseDir\":14}' } }); return true;");
  EXPECT_EQ(read_text(home / ".local/share/com.vorn.quillstreak/quillstreak/settings.json"), "{}");
  EXPECT_FALSE(fs::exists(home / "relative"));
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  fs::remove_all(root);
}

}  // namespace
}  // namespace qs::testing
