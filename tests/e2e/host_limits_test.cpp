// What a page can send that used to end the release executable or swell it: arguments nested
// a million deep, and oversized bodies side by side whose length headers lie. Each is refused
// with its text, the host keeps answering, its resident memory stays within the bound stated
// below, and closing the window still ends it with exit code 0.
#include <gtest/gtest.h>

#include <fstream>

#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The host's key, taken from the bridge's own request, for requests sent by hand.
const std::string kTakeKey = R"(
  let key;
  const fetch0 = window.fetch;
  window.fetch = (url, init) => { key = init.headers.get('Quill-Invoke-Key'); return fetch0(url, init); };
  try { await hostBridge.invoke('plugin:app|version', {}); } finally { window.fetch = fetch0; }
  const send = async (command, body, headers) => {
    const r = await fetch('quillstreak-ipc://localhost/' + encodeURIComponent(command),
                          { method: 'POST', body, headers: { 'Quill-Invoke-Key': key, ...headers } });
    return { status: r.status, text: await r.text() };
  };
)";

class HostLimits : public ::testing::Test {
 protected:
  void SetUp() override { root = make_temp_dir("quillstreak-limits"); }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(HostLimits, ArgumentsNestedAMillionDeepAreRefusedAndTheHostEndsCleanly) {
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  const json answers = product.eval(kTakeKey + R"(
    const deep = '['.repeat(1000000) + ']'.repeat(1000000);
    const json = { 'Content-Type': 'application/json' };
    return [
      await send('plugin:fs|read_text_file', '{"path":"quillstreak/settings.json","options":{"baseDir":' + deep + '}}', json),
      await send('plugin:fs|rename', '{"oldPath":"a","newPath":"b","options":{"extra":' + deep + '}}', json),
      await send('plugin:fs|write_text_file', 'x', { 'Content-Type': 'application/octet-stream',
                 path: 'quillstreak%2Fa.txt', options: '{"baseDir":' + deep + '}' }),
    ];)",
                                      std::chrono::seconds(60));
  const json refused = {{"status", 400}, {"text", "the request arguments are nested deeper than 64 levels"}};
  EXPECT_EQ(answers, json::array({refused, refused, refused}));
  EXPECT_EQ(product.eval("return await hostBridge.invoke('plugin:app|version', {});"), "0.1.3");
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
}

// Four bodies one byte over the limit, sent at once, each saying it is one byte long. The engine
// puts each body whole into the host's process before the host is asked about it (two or three
// of them at a time here, all four at worst, measured with WebKitGTK 2.50), and lets go of it
// when the host answers; the host claims for each what it announced and refuses it as soon as
// it is longer. Before, the host read each one to its limit while the others waited in the
// engine, and took about 1.5 GiB more. The bound: the four bodies once, and 256 MiB for the rest.
constexpr long kMiB = 1024;
constexpr long kBodiesBoundKib = 4 * 256 * kMiB + 256 * kMiB;

TEST_F(HostLimits, FourOversizedBodiesWithFalseLengthsStayWithinTheBound) {
  ProductProcess product({{}, root / "home", {}, {}, {}});
  product.wait_until_ready();
  const pid_t pid = product.pid();
  const long start_kib = status_kib(pid, "VmRSS");
  const json answers = product.eval(kTakeKey + R"(
    const bodies = [0, 1, 2, 3].map(() => new Uint8Array(256 * 1024 * 1024 + 1).fill(66));
    const answers = await Promise.all(bodies.map((body, i) => send('plugin:fs|write_text_file', body, {
      'Content-Type': 'application/octet-stream', 'Body-Length': '1', path: 'quillstreak%2Fbig' + i + '.txt',
      options: '{"baseDir":14}' })));
    return answers;)",
                                      std::chrono::seconds(180));
  const long peak_kib = status_kib(pid, "VmHWM");
  std::printf("host memory: %ld MiB at start, peak %ld MiB with four bodies of 256 MiB + 1 sent at once\n",
              start_kib / 1024, peak_kib / 1024);
  const json refused = {{"status", 400}, {"text", "the request body is longer than the 1 bytes it announced"}};
  EXPECT_EQ(answers, json::array({refused, refused, refused, refused}));
  EXPECT_LT(peak_kib - start_kib, kBodiesBoundKib);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(fs::exists(product.data_dir() / "quillstreak" / ("big" + std::to_string(i) + ".txt")));
  // Still answering: an ordinary write and its read.
  EXPECT_EQ(product.eval("await hostBridge.invoke('plugin:fs|mkdir', { path: 'quillstreak', options: { baseDir: 14, recursive: true } });"
                         "await hostBridge.invoke('plugin:fs|write_text_file', new TextEncoder().encode('ok'), "
                         "{ headers: { path: 'quillstreak%2Fsmall.txt', options: '{\"baseDir\":14}' } });"
                         "return new TextDecoder().decode(await hostBridge.invoke('plugin:fs|read_text_file', "
                         "{ path: 'quillstreak/small.txt', options: { baseDir: 14 } }));"),
            "ok");
  product.command({{"cmd", "close"}});
  EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
}

}  // namespace
}  // namespace qs::testing
