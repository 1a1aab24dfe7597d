// What a page can throw at the host, sent through the product's own page in the real host: every
// attack below is refused with its exact answer, nothing outside the file scope is read or
// written, and the host goes on answering. Paths in the table: {D} is the application-data
// folder (base code 14), {H} the test's home, {Q} = {D}/quillstreak.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "bridge/page_calls.h"
#include "driver/test_files.h"
#include "harness/host_harness.h"
#include "platform/gtk/backend_gtk.h"
#include "core/folders.h"

namespace qs {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::call;
using testing::raw_write;
using testing::read_text;
using testing::write_text;

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class Hostile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    host = new testing::HostHarness();
    const fs::path q = quill();
    // Both suites below set up the same files.
    fs::remove_all(q);
    fs::remove_all(outside());
    fs::remove(testing::test_home() / "outer_link");
    fs::create_directories(q);
    fs::create_directories(outside());
    write_text(outside() / "secret.json", "outside-secret");
    write_text(q / "secret.json", "inside");
    write_text(q / "a.json", "set aside");
    fs::create_directory_symlink(outside(), q / "escape");
    fs::create_symlink(outside() / "created-by-append.txt", q / "dangling.txt");
    fs::create_hard_link(outside() / "secret.json", q / "hard.json");
    ::mkfifo((q / "fifo.json").c_str(), 0644);
    write_text(q / "huge.json", "");
    fs::resize_file(q / "huge.json", std::uintmax_t{1} << 40);
    fs::create_directory_symlink(q, testing::test_home() / "outer_link");
    // From one folder up it would lead to {D}/../secret.json.
    fs::create_symlink("../secret.json", q / "relative.json");
  }
  static void TearDownTestSuite() {
    delete host;
    host = nullptr;
  }
  static fs::path data() { return host->app_data(); }
  static fs::path quill() { return data() / "quillstreak"; }
  static fs::path outside() { return testing::test_home() / "outside"; }
  static std::string expand(std::string text) {
    text = replace_all(std::move(text), "{KEY}", host->invoke_key());
    return replace_all(replace_all(replace_all(text, "{Q}", quill().string()), "{D}", data().string()), "{H}",
                       testing::test_home().string());
  }
  static json run(const std::string& script) { return host->eval(expand(script), std::chrono::seconds(60)); }
  // A request with the host's key, sent by hand from whatever frame runs the script.
  static void expect_nothing_outside_changed() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(outside())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"secret.json"});
    EXPECT_EQ(read_text(outside() / "secret.json"), "outside-secret");
  }
  static testing::HostHarness* host;
};
testing::HostHarness* Hostile::host = nullptr;

struct Attack {
  std::string name;
  std::string script;
  std::string answer;  // the refusal text, exactly
};

class HostileTable : public Hostile, public ::testing::WithParamInterface<Attack> {};

TEST_P(HostileTable, IsRefusedWithItsExactAnswer) {
  const json answer = run(GetParam().script);
  EXPECT_EQ(answer, (json{{"ok", false}, {"error", expand(GetParam().answer)}}));
  expect_nothing_outside_changed();
  // And the host still answers.
  EXPECT_EQ(run(call("plugin:fs|read_text_file", R"({ path: "quillstreak/secret.json", options: { baseDir: 14 } })")),
            (json{{"ok", true}, {"value", "inside"}}));
}

// A sandboxed frame inside the application's page: its origin is opaque, whatever it knows.
const std::string kFromOpaqueFrame = R"(
  const inner = async () => {
    const r = await fetch('quillstreak-ipc://localhost/' + encodeURIComponent('plugin:fs|read_text_file'), {
      method: 'POST', headers: { 'Content-Type': 'application/json', 'Quill-Invoke-Key': '{KEY}' },
      body: JSON.stringify({ path: 'quillstreak/secret.json', options: { baseDir: 14 } }) });
    return { ok: r.ok, error: await r.text() };
  };
  const f = document.createElement('iframe');
  f.sandbox = 'allow-scripts';
  f.srcdoc = '<script>(' + inner.toString() + ')().then((a) => parent.postMessage(a, "*"), ' +
             '(e) => parent.postMessage({ ok: "threw", error: String(e) }, "*"))</' + 'script>';
  const answer = new Promise((r) => addEventListener('message', (e) => r(e.data), { once: true }));
  document.body.append(f);
  const a = await answer;
  f.remove();
  return a;)";

const std::string kLongPath = "'quillstreak/' + 'a/'.repeat(4 * 1024 * 1024)";
const std::string kHugeUrl = "'https://example.com/' + 'x'.repeat(100 * 1024)";

INSTANTIATE_TEST_SUITE_P(
    Attacks, HostileTable,
    ::testing::Values(
        // Names that lead outside by their text. (Links the writer placed inside the scope are the
        // writer's own layout and are followed; the page can make none.)
        Attack{"ALinksTargetNamedByItsOwnPath", call("plugin:fs|read_text_file", R"({ path: "{H}/outside/secret.json" })"),
               "forbidden path: {H}/outside/secret.json"},
        Attack{"BackOutOfAFolderLink", call("plugin:fs|read_text_file", R"({ path: "quillstreak/escape/../../../secret.json", options: { baseDir: 14 } })"),
               "cannot traverse directory, rewrite the path without the use of `../`"},
        Attack{"ARelativeLinkMovedToAnotherFolder", call("plugin:fs|rename", R"({ oldPath: "quillstreak/relative.json", newPath: "relative.json", options: { oldPathBaseDir: 14, newPathBaseDir: 14 } })"),
               "failed to rename file at path: {Q}/relative.json to path: {D}/relative.json with error: a link whose target is relative cannot move to another folder"},
        Attack{"AbsolutePathOutsideWhoseLinkPointsInside",
               call("plugin:fs|read_text_file", R"({ path: "{H}/outer_link/secret.json" })"),
               "forbidden path: {H}/outer_link/secret.json"},
        // Texts that say something else than they seem to.
        Attack{"NulByteInTheArguments", call("plugin:fs|read_text_file", R"({ path: "quillstreak/secret.json\u0000.ignored", options: { baseDir: 14 } })"),
               "path contains a NUL byte"},
        Attack{"NulByteInTheHeader", raw_write("plugin:fs|write_text_file", std::string("quillstreak/secret.json\0.x", 26), "x"),
               "path contains a NUL byte"},
        Attack{"EncodedDotDotInAFileUrl", call("plugin:fs|read_text_file", R"({ path: "file://{Q}/%2E%2E/%2e%2E/%2E%2E/etc/passwd" })"),
               "cannot traverse directory, rewrite the path without the use of `../`"},
        Attack{"FileUrlWithARemoteHost", call("plugin:fs|read_text_file", R"({ path: "file://evil.example{Q}/secret.json" })"),
               "a file URL may name no host other than localhost: evil.example"},
        Attack{"BaseFolderThatWrapsToAppData", call("plugin:fs|read_text_file", R"({ path: "quillstreak/secret.json", options: { baseDir: 4294967310 } })"),
               "unknown or unavailable base directory 4294967310"},
        Attack{"NegativeBaseFolder", call("plugin:fs|read_text_file", R"({ path: "quillstreak/secret.json", options: { baseDir: -18 } })"),
               "unknown or unavailable base directory -18"},
        Attack{"BaseFolderAsText", raw_write("plugin:fs|write_text_file", "quillstreak/secret.json", "x", R"({"baseDir":"14"})"),
               "unknown or unavailable base directory \"14\""},
        Attack{"EightMebibytePath", call("plugin:fs|read_text_file", "{ path: " + kLongPath + ", options: { baseDir: 14 } }"),
               "path is longer than 4095 bytes"},
        Attack{"SixteenMebibyteArguments", call("plugin:fs|read_text_file", "{ path: 'a'.repeat(16 * 1024 * 1024) }"),
               "the request body is larger than 16777216 bytes"},
        Attack{"PathOneByteTooLong", call("plugin:fs|read_text_file", "{ path: '/' + 'a/'.repeat(2047) + 'b' }"),
               "path is longer than 4095 bytes"},
        Attack{"NameOneByteTooLong", call("plugin:fs|read_text_file", "{ path: 'quillstreak/' + 'n'.repeat(256), options: { baseDir: 14 } }"),
               "a name in the path is longer than 255 bytes"},
        // The web view's own data, below the application's folders.
        Attack{"WebViewLocalStorage", call("plugin:fs|read_text_file", R"({ path: "webview/localstorage/quillstreak_localhost_0.localstorage", options: { baseDir: 14 } })"),
               "forbidden path: {D}/webview/localstorage/quillstreak_localhost_0.localstorage"},
        Attack{"WebViewDataSpelledOtherwise", call("plugin:fs|read_text_file", R"({ path: "./webview//localstorage/quillstreak_localhost_0.localstorage", options: { baseDir: 15 } })"),
               "forbidden path: {D}/./webview//localstorage/quillstreak_localhost_0.localstorage"},
        Attack{"WebViewCache", raw_write("plugin:fs|write_text_file", "webview/hsts-storage.sqlite", "x", R"({"baseDir":16})"),
               "forbidden path: {H}/.cache/com.vorn.quillstreak/webview/hsts-storage.sqlite"},
        Attack{"FolderInsideTheWebViewData", call("plugin:fs|mkdir", R"({ path: "webview/mine", options: { baseDir: 14, recursive: true } })"),
               "forbidden path: {D}/webview/mine"},
        Attack{"RenameIntoTheWebViewData", call("plugin:fs|rename", R"({ oldPath: "quillstreak/a.json", newPath: "webview/a.json", options: { oldPathBaseDir: 14, newPathBaseDir: 14 } })"),
               "forbidden path: {D}/webview/a.json"},
        Attack{"RenameAFolderThatHoldsTheWebViewData", call("plugin:fs|rename", R"({ oldPath: "com.vorn.quillstreak", newPath: "quillstreak/moved", options: { oldPathBaseDir: 4, newPathBaseDir: 14 } })"),
               "failed to rename file at path: {H}/.local/share/com.vorn.quillstreak to path: {Q}/moved with error: Is a directory (os error 21)"},
        // The file that keeps a second instance out: replaced, it would let one in.
        Attack{"WriteOverTheInstanceLock", raw_write("plugin:fs|write_text_file", "instance.lock", "x"),
               "forbidden path: {D}/instance.lock"},
        Attack{"RenameOverTheInstanceLock", call("plugin:fs|rename", R"({ oldPath: "quillstreak/a.json", newPath: "instance.lock", options: { oldPathBaseDir: 14, newPathBaseDir: 15 } })"),
               "forbidden path: {D}/instance.lock"},
        // Renames.
        Attack{"RenameOverAnExistingFile", call("plugin:fs|rename", R"({ oldPath: "quillstreak/a.json", newPath: "quillstreak/secret.json", options: { oldPathBaseDir: 14, newPathBaseDir: 14 } })"),
               "failed to rename file at path: {Q}/a.json to path: {Q}/secret.json with error: the new path already exists"},
        Attack{"RenameOutOfTheScope", call("plugin:fs|rename", R"({ oldPath: "quillstreak/a.json", newPath: "{H}/outside/a.json", options: { oldPathBaseDir: 14 } })"),
               "forbidden path: {H}/outside/a.json"},
        Attack{"RenameAFolder", call("plugin:fs|rename", R"({ oldPath: "quillstreak", newPath: "elsewhere", options: { oldPathBaseDir: 14, newPathBaseDir: 14 } })"),
               "failed to rename file at path: {Q} to path: {D}/elsewhere with error: Is a directory (os error 21)"},
        // Files that are not what a stored file should be.
        Attack{"AFifoNamedLikeAStoredFile", call("plugin:fs|read_text_file", R"({ path: "quillstreak/fifo.json", options: { baseDir: 14 } })"),
               "failed to open file at path: {Q}/fifo.json with error: not a regular file"},
        Attack{"ASparseTebibyteFile", call("plugin:fs|read_text_file", R"({ path: "quillstreak/huge.json", options: { baseDir: 14 } })"),
               "failed to read file at path: {Q}/huge.json with error: the file is larger than 268435456 bytes"},
        Attack{"AFolderReadAsAFile", call("plugin:fs|read_text_file", R"({ path: "quillstreak", options: { baseDir: 14 } })"),
               "failed to open file at path: {Q} with error: Is a directory (os error 21)"},
        // Links handed to the opener.
        Attack{"AddressWithALineBreak", call("plugin:opener|open_url", R"({ url: "https://example.com/\r\nX-Injected: 1" })"),
               "invalid url: it holds a control character or a non-ASCII byte"},
        Attack{"AHundredKilobyteAddress", call("plugin:opener|open_url", "{ url: " + kHugeUrl + " }"),
               "invalid url: longer than 16384 bytes"},
        Attack{"AddressWithoutAHost", call("plugin:opener|open_url", R"({ url: "https:///path" })"), "invalid url: no host"},
        // Frames that are not the application's page.
        Attack{"ARequestFromAnOpaqueSubFrame", kFromOpaqueFrame, "Command plugin:fs|read_text_file not allowed by ACL"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Every member whose value a refusal text would quote, or a service would copy, holding a value
// nested far deeper than any request needs: each is refused before it reaches its service. `@`
// marks the value; a header member travels with a raw body.
struct DeepMember {
  const char* name;
  const char* command;
  const char* text;
  bool header;
};
const DeepMember kDeepMembers[] = {
    {"ReadBaseFolder", "plugin:fs|read_text_file", R"({"path":"quillstreak/secret.json","options":{"baseDir":@}})", false},
    {"MkdirBaseFolder", "plugin:fs|mkdir", R"({"path":"quillstreak","options":{"recursive":true,"baseDir":@}})", false},
    {"WriteOptionsHeader", "plugin:fs|write_text_file", R"({"baseDir":@})", true},
    {"RenameBaseFolder", "plugin:fs|rename",
     R"({"oldPath":"quillstreak/a.json","newPath":"quillstreak/b.json","options":{"oldPathBaseDir":@}})", false},
    {"RenameOption", "plugin:fs|rename",
     R"({"oldPath":"quillstreak/a.json","newPath":"quillstreak/b.json","options":{"oldPathBaseDir":14,"extra":@}})", false},
};

std::vector<Attack> deep_attacks() {
  std::vector<Attack> attacks;
  for (const auto& member : kDeepMembers) {
    for (const int levels : {100000, 1000000}) {
      // The page's own JSON.stringify gives up long before such depths; a text made by hand does not.
      const std::string text = member.text;
      const auto at = text.find('@');
      const std::string value = json(text.substr(0, at)).dump() + " + '['.repeat(" + std::to_string(levels) +
                                ") + ']'.repeat(" + std::to_string(levels) + ") + " + json(text.substr(at + 1)).dump();
      const std::string script =
          member.header
              ? call(member.command, "new TextEncoder().encode('x')",
                     "{ headers: { path: 'quillstreak%2Fsecret.json', options: " + value + " } }")
              : "const r = await fetch('quillstreak-ipc://localhost/' + encodeURIComponent(" +
                    json(member.command).dump() +
                    "), { method: 'POST', headers: { 'Content-Type': 'application/json', 'Quill-Invoke-Key': '{KEY}' },"
                    " body: " + value + " }); return { ok: r.ok, error: await r.text() };";
      attacks.push_back({std::string(member.name) + "Nested" + std::to_string(levels) + "Deep", script,
                         "the request arguments are nested deeper than 64 levels"});
    }
  }
  return attacks;
}

INSTANTIATE_TEST_SUITE_P(DeepValues, HostileTable, ::testing::ValuesIn(deep_attacks()),
                         [](const auto& param_info) { return param_info.param.name; });

// Page script: a request with the host's key, sent by hand from whatever page runs it.
std::string forged(const std::string& command, const std::string& args_json) {
  return "const r = await fetch('quillstreak-ipc://localhost/' + encodeURIComponent(" + json(command).dump() +
         "), { method: 'POST', headers: { 'Content-Type': 'application/json', 'Quill-Invoke-Key': '{KEY}' }, body: " +
         json(args_json).dump() + " }); return { ok: r.ok, error: await r.text() };";
}

// A remote page in the window (the engine's own load; links cannot take the window there) gets
// no bridge, and even with the key its requests are the remote origin's.
TEST_F(Hostile, ARemotePageGetsNoKeyAndIsRefusedEvenWithIt) {
  auto& view = static_cast<platform::gtk::GtkWebViewImpl&>(host->window().web_view());
  const auto main = platform::MainThread::adopt();
  webkit_web_view_load_html(view.native(), "<!doctype html><meta charset=utf-8><p>elsewhere</p>",
                            "https://example.invalid/page.html");
  ASSERT_TRUE(host->pump_until([&] { return !view.loading(main) && view.uri(main).starts_with("https://example.invalid"); },
                               std::chrono::seconds(20)));
  EXPECT_EQ(run("return typeof window.hostBridge;"), "undefined");
  EXPECT_EQ(run(forged("plugin:fs|read_text_file", R"({"path":"quillstreak/secret.json","options":{"baseDir":14}})")),
            (json{{"ok", false}, {"error", "Command plugin:fs|read_text_file not allowed by ACL"}}));
  // The application's own command is not under the rules.
  EXPECT_EQ(run(forged("set_window_colors", R"({"hex":"#182018"})")), (json{{"ok", true}, {"error", "null"}}));

  webkit_web_view_load_uri(view.native(), "quillstreak://localhost/index.html");
  ASSERT_TRUE(host->pump_until([&] { return !view.loading(main) && view.uri(main).starts_with("quillstreak://"); },
                               std::chrono::seconds(20)));
  ASSERT_TRUE(host->pump_until([&] { return run("return !!window.hostBridge;") == true; }, std::chrono::seconds(20)));
}

TEST_F(Hostile, APlainClickOnAnHttpsLinkLeavesTheWindowOnItsPage) {
  auto& view = host->window().web_view();
  const auto main = platform::MainThread::adopt();
  const std::string page = view.uri(main);
  run("const a = document.createElement('a'); a.href = 'https://example.invalid/elsewhere'; a.textContent = 'x';"
      "document.body.append(a); a.click(); a.remove(); return true;");
  // The navigation would start at once; a second is far more than it needs to show.
  EXPECT_FALSE(host->pump_until([&] { return view.loading(main) || view.uri(main) != page; }, std::chrono::seconds(1)))
      << view.uri(main);
  EXPECT_EQ(run("return location.href;"), page);
}

TEST_F(Hostile, ConfirmAnswersFalseAtOnceAndSaysSoOnTheConsole) {
  const json answer = run(R"(
    const logged = [];
    const error = console.error;
    console.error = (...parts) => logged.push(parts.join(' '));
    const value = confirm('Discard the session?');
    console.error = error;
    return { value, type: typeof value, logged };)");
  EXPECT_EQ(answer, (json{{"value", false},
                          {"type", "boolean"},
                          {"logged", {"confirm() is refused in this window and answers false: Discard the session?"}}}));
}

TEST_F(Hostile, ASaveDialogPathThatIsNotUtf8IsRefusedAndGrantsNothing) {
  const fs::path chosen = testing::test_home() / "caf\xE9.docx";
  host->dialogs().save_answers = {chosen};
  EXPECT_EQ(run(call("plugin:dialog|save", R"({ options: { defaultPath: "a.docx", filters: [] } })")),
            (json{{"ok", false},
                  {"error", "the chosen path is not valid UTF-8: " + (testing::test_home() / "caf\xEF\xBF\xBD.docx").string()}}));
  EXPECT_EQ(run(call("plugin:fs|read_text_file", R"({ path: "quillstreak/secret.json", options: { baseDir: 14 } })")),
            (json{{"ok", true}, {"value", "inside"}}));
}

// Requests without the key write one line to standard error, not one per request.
TEST_F(Hostile, RequestsWithoutTheKeyAreLoggedSparingly) {
  ::testing::internal::CaptureStderr();
  const json statuses = run(R"(
    const codes = await Promise.all([...Array(300)].map(() =>
      fetch('quillstreak-ipc://localhost/' + encodeURIComponent('plugin:fs|mkdir') + '%0D%0Aforged line', {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: '{}' }).then((r) => r.status)));
    return [...new Set(codes)];)");
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(statuses, json::array({400}));
  const auto lines = std::count(logged.begin(), logged.end(), '\n');
  EXPECT_GE(lines, 1);
  EXPECT_LE(lines, 3) << logged;
  EXPECT_EQ(logged.find("\r"), std::string::npos) << "a line break from the page reached the log";
}

// A folder of the scope is swapped for the writer's link to a folder outside, over and over,
// while the page writes and reads below it. A link inside the scope is the writer's and is
// followed, so a request lands on either side; what must hold is that a path the page names
// outside the scope is refused whatever the race does, and that every write lands whole on one
// side, with no temporary left behind.
TEST_F(Hostile, SwappingAFolderForALinkDuringTwoThousandWritesAndReadsTearsNothing) {
  const fs::path race = quill() / "race";
  const fs::path swap = quill() / ".race-swap";
  const fs::path target = testing::test_home() / "race-outside";
  fs::remove_all(race);
  fs::remove_all(swap);
  fs::remove_all(target);
  fs::create_directories(race);
  fs::create_directories(target);
  write_text(race / "secret.txt", "inside");
  write_text(target / "secret.txt", "outside-secret");
  fs::create_directory_symlink(target, swap);

  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    while (!stop) {
      if (::renameat2(AT_FDCWD, race.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
      std::this_thread::sleep_for(std::chrono::microseconds(20));  // leave the host some of the cores
    }
  });
  const json counts = run(R"(
    const enc = new TextEncoder(), dec = new TextDecoder();
    const c = { wrote: 0, refusedWrites: [], readInside: 0, readOutside: 0, other: [], outsideRefused: 0, outsideAnswered: [] };
    const outside = (answer) => answer === 'forbidden path: {H}/race-outside/secret.txt' ||
                                answer === 'cannot traverse directory, rewrite the path without the use of `../`';
    for (let batch = 0; batch < 40; batch++) {
      const jobs = [];
      for (let i = 0; i < 50; i++) {
        const n = batch * 50 + i;
        jobs.push(hostBridge.invoke('plugin:fs|write_text_file', enc.encode(('w' + n + ';').repeat(4000)), { headers: {
            path: encodeURIComponent('quillstreak/race/w' + n + '.txt'), options: '{"baseDir":14}' } })
          .then(() => c.wrote++, (e) => c.refusedWrites.push(String(e))));
        jobs.push(hostBridge.invoke('plugin:fs|read_text_file', { path: 'quillstreak/race/secret.txt',
            options: { baseDir: 14 } })
          .then((b) => { const t = dec.decode(b); if (t === 'inside') c.readInside++;
                         else if (t === 'outside-secret') c.readOutside++; else c.other.push(t); },
                (e) => c.other.push(String(e))));
        const escape = n % 2 ? { path: '{H}/race-outside/secret.txt' }
                             : { path: 'quillstreak/race/../../../secret.txt', options: { baseDir: 14 } };
        jobs.push(hostBridge.invoke('plugin:fs|read_text_file', escape)
          .then((b) => c.outsideAnswered.push(dec.decode(b)),
                (e) => { if (outside(String(e))) c.outsideRefused++; else c.outsideAnswered.push(String(e)); }));
      }
      await Promise.all(jobs);
    }
    return c;)");
  stop = true;
  swapper.join();

  // The swaps leave the scope's own folder under either name; the link's target is the other side.
  const fs::path inside = fs::is_symlink(race) ? swap : race;
  std::size_t whole_inside = 0, whole_outside = 0, torn = 0, temporaries = 0;
  for (const auto& [folder, whole] : {std::pair{inside, &whole_inside}, std::pair{target, &whole_outside}}) {
    for (const auto& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename();
      if (name.starts_with(".qs-")) ++temporaries;
      if (!name.starts_with("w")) continue;
      std::string expected;
      for (int i = 0; i < 4000; ++i) expected += name.substr(0, name.size() - 4) + ";";
      ++(read_text(e.path()) == expected ? *whole : torn);
    }
  }
  std::printf("race: %ld swaps; writes %d landed (%zu inside, %zu through the link), %zu torn; reads %d inside, %d "
              "through the link; %d named outside, all refused\n",
              swaps.load(), counts["wrote"].get<int>(), whole_inside, whole_outside, torn,
              counts["readInside"].get<int>(), counts["readOutside"].get<int>(), counts["outsideRefused"].get<int>());
  EXPECT_EQ(counts["refusedWrites"], json::array());
  EXPECT_EQ(counts["wrote"], 2000);
  EXPECT_EQ(whole_inside + whole_outside, 2000u) << "a write answered as done is not on disk whole";
  EXPECT_EQ(torn, 0u);
  EXPECT_EQ(temporaries, 0u);
  EXPECT_EQ(counts["other"], json::array());
  EXPECT_EQ(counts["outsideRefused"], 2000);
  EXPECT_EQ(counts["outsideAnswered"], json::array());
  expect_nothing_outside_changed();
  // Both sides of the race were met, or the test proved nothing.
  EXPECT_GT(whole_inside, 0u);
  EXPECT_GT(whole_outside, 0u);
  EXPECT_GT(counts["readInside"].get<int>(), 0);
  EXPECT_GT(counts["readOutside"].get<int>(), 0);
  fs::remove_all(race);
  fs::remove_all(swap);
  fs::remove_all(target);
}

// Setting a stored file aside keeps its exact bytes under the new name.
TEST_F(Hostile, RenameSetsAFileAsideWithItsExactBytes) {
  const std::string bytes = "{\"sessions\": [\x01\xFF broken";
  write_text(quill() / "sessions.json", bytes);
  EXPECT_EQ(run(call("plugin:fs|rename", R"({ oldPath: "quillstreak/sessions.json", newPath: "quillstreak/sessions.corrupt-1700000000000.json",
                                            options: { oldPathBaseDir: 14, newPathBaseDir: 14 } })")),
            (json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(read_text(quill() / "sessions.corrupt-1700000000000.json"), bytes);
  EXPECT_FALSE(fs::exists(quill() / "sessions.json"));
}

// A write cut short by a kill leaves its temporary beside the file; the next start removes it,
// and nothing else.
TEST(StartUp, SweepsTheTemporariesThatKilledWritesLeftBehind) {
  const fs::path folder = *core::AppFolders("com.vorn.quillstreak").base(core::BaseDirectory::AppData) / "quillstreak";
  write_text(folder / ".qs-00112233445566ff.tmp", std::string(1 << 20, 'x'));
  write_text(folder / ".qs-notours.tmp", "kept");
  fs::last_write_time(folder / ".qs-00112233445566ff.tmp", fs::file_time_type::clock::now() - std::chrono::minutes(5));
  fs::last_write_time(folder / ".qs-notours.tmp", fs::file_time_type::clock::now() - std::chrono::minutes(5));
  testing::HostHarness host;
  EXPECT_TRUE(host.pump_until([&] { return !fs::exists(folder / ".qs-00112233445566ff.tmp"); }, std::chrono::seconds(20)));
  EXPECT_TRUE(fs::exists(folder / ".qs-notours.tmp"));
}

}  // namespace
}  // namespace qs
