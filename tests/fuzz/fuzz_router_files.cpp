// libFuzzer target for whole page requests (command, headers, body) through the real router, the
// real rules and the real file service, on to the disk of link_tree.h: the requests of one input
// go out together and run on two worker threads at once, beside the start-up sweep of temporaries
// (with a leftover to remove and a write of another instance under way, which it must leave).
// Besides crashes and hangs it checks that every request is answered exactly once, that no answer
// and no write reaches the canary or the web view's data, that nothing appears outside the scope
// and the writer's folders, that every file holds whole writes only (no torn one), and that no
// temporary is left once every answer is in.
//
// Input: requests separated by 0xFF, at most 16: a command byte, a base-folder byte, a byte of
// flags, a body-size byte, then the path's tokens as in link_tree.h (a rename's two paths
// separated by 0xFE). Each input does real work on the disk, so few run per second; the length
// limit goes to its maximum at once, or the first minutes would send one request at a time.
//   fuzz_router_files -max_total_time=60 -max_len=1024 -len_control=0
#include <fcntl.h>
#include <glib.h>
#include <sys/file.h>
#include <unistd.h>

#include <barrier>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "access/access_policy.h"
#include "bridge/ipc_router.h"
#include "core/folders.h"
#include "core/service.h"
#include "core/text.h"
#include "core/worker_pool.h"
#include "platform/body_budget.h"
#include "link_tree.h"
#include "services/fs/file_ops.h"
#include "services/fs/fs_service.h"

namespace {

namespace fs = std::filesystem;
using namespace qs;
using fuzzing::LinkTree;
using nlohmann::json;

constexpr std::string_view kKeyHeader = "Quill-Invoke-Key";
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::size_t kMaxRequests = 16;
// Another instance's write, under way since before this one started: its writer holds it.
constexpr std::string_view kHeldTemporary = ".qs-00000000000000ee.tmp";

class FakeWindow;

class FakeView final : public platform::WebView {
 public:
  explicit FakeView(FakeWindow& window) : window_(window) {}
  const std::string& label() const override { return label_; }
  std::string uri(platform::MainThread) const override { return "quillstreak://localhost/index.html"; }
  platform::Window& window() const override;
  bool loading(platform::MainThread) const override { return false; }
  void call_async_function(platform::MainThread, std::string, ScriptResult) override {}

 private:
  FakeWindow& window_;
  std::string label_ = "main";
};

class FakeWindow final : public platform::Window {
 public:
  const std::string& label() const override { return label_; }
  platform::WebView& web_view() const override { return view_; }
  bool set_frame_color(platform::MainThread, std::uint32_t) override { return false; }
  void close(platform::MainThread) override {}
  void destroy(platform::MainThread) override {}
  void present(platform::MainThread) override {}
  bool is_open() const override { return true; }

 private:
  std::string label_ = "main";
  mutable FakeView view_{*this};
};

platform::Window& FakeView::window() const { return window_; }

struct Answer {
  int count = 0;
  int status = 0;
  std::string body;
};

class FakeRequest final : public platform::SchemeRequest {
 public:
  FakeRequest(std::string uri, platform::Headers headers, std::vector<std::uint8_t> body, platform::WebView& view,
              Answer& answer)
      : uri_(std::move(uri)), headers_(std::move(headers)), body_(std::move(body)), view_(view), answer_(answer) {}
  const std::string& uri() const override { return uri_; }
  const std::string& method() const override { return method_; }
  const platform::Headers& headers() const override { return headers_; }
  // The whole body arrives at once; the claim on the shared budget is the real one.
  void read_body(platform::MainThread main, std::size_t limit, std::size_t expected,
                 std::shared_ptr<platform::BodyBudget> budget, BodyDone done) override {
    platform::BodyClaim claim(std::move(budget), limit, expected);
    if (auto refusal = claim.admit(main, 0)) return done(main, std::move(*refusal));
    if (auto refusal = claim.admit(main, body_.size())) return done(main, std::move(*refusal));
    if (body_.size() > limit) return done(main, Error{"the request body is larger than " + std::to_string(limit) + " bytes"});
    done(main, std::move(body_));
  }
  platform::WebView* web_view() const override { return &view_; }
  void respond(platform::MainThread, platform::SchemeResponse response) override {
    ++answer_.count;
    answer_.status = response.status;
    answer_.body.assign(response.body.begin(), response.body.end());
  }

 private:
  std::string uri_, method_ = "POST";
  platform::Headers headers_;
  std::vector<std::uint8_t> body_;
  platform::WebView& view_;
  Answer& answer_;
};

class NoDialogs final : public platform::DialogProvider {
 public:
  void show_save(platform::MainThread main, platform::Window&, platform::SaveDialogRequest, platform::SaveDialogDone done) override {
    done(main, std::nullopt);
  }
  void show_message(platform::MainThread main, platform::Window&, std::string, std::function<void(platform::MainThread)> done) override {
    done(main);
  }
};

class NoBackend final : public platform::Backend {
 public:
  void register_scheme(platform::MainThread, const std::string&, platform::SchemeOptions, platform::SchemeHandler) override {}
  void add_user_script(platform::MainThread, std::string, const std::string&) override {}
  platform::Window& create_window(platform::MainThread, const platform::WindowSpec&) override { std::abort(); }
  void on_drop(platform::MainThread, platform::DropHandler) override {}
  void on_close_requested(platform::MainThread, std::function<bool(platform::MainThread, platform::Window&)>) override {}
  void on_window_closed(platform::MainThread, std::function<void(platform::MainThread, std::size_t)>) override {}
  void on_end_requested(platform::MainThread, std::function<void(platform::MainThread)>) override {}
  void run(platform::MainThread) override {}
  void quit(platform::MainThread) override {}
  bool iterate(platform::MainThread, bool) override { return false; }
  platform::DialogProvider& native_dialogs() override { return dialogs_; }
  std::optional<Error> open_uri(platform::MainThread, const std::string&) override { return std::nullopt; }

 private:
  NoDialogs dialogs_;
};

struct World {
  LinkTree tree;
  core::AppFolders folders{"com.vorn.quillstreak"};
  std::shared_ptr<const core::AccessPolicy> policy = access::make_access_policy().value();
  std::unique_ptr<core::RequestGate> gate = policy->request_gate("quillstreak://localhost");
  std::unique_ptr<core::FileScopeGate> scope = policy->file_scope(folders);
  std::unique_ptr<core::UrlGate> urls = policy->url_scope();
  NoBackend backend;
  core::WorkerPool workers{2};
  core::ServiceContext context{backend, workers, folders, *scope, *urls, backend.native_dialogs()};
  FakeWindow window;

  World() {
    scope->forbid_directory(*folders.web_view_data());
    scope->forbid_directory(*folders.web_view_cache());
    scope->allow_file(tree.exports / "story.docx");
  }
};

World& world() {
  static World w;
  return w;
}

// Waits until every task queued before it has ended: both workers stand in it at once only when
// neither runs anything else.
void wait_for_workers(core::WorkerPool& workers) {
  auto meeting = std::make_shared<std::barrier<>>(3);
  for (int i = 0; i < 2; ++i) workers.queue([meeting] { meeting->arrive_and_wait(); });
  meeting->arrive_and_wait();
}

void pump_until(const std::function<bool()>& done) {
  while (!done()) g_main_context_iteration(nullptr, TRUE);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

std::string percent_encoded(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  return out;
}

struct Sent {
  std::shared_ptr<FakeRequest> request;
  char letter = 0;           // every byte of its body
  std::size_t length = 0;    // its body's length, for a write
  bool writes = false;
  std::vector<std::string> paths;  // as the page named them
};

std::optional<int> base_from(unsigned char byte) {
  static const int kBases[] = {14, 15, 16, 17, 13, 4, 6, 12, 21};
  if (byte % 10 == 9) return std::nullopt;
  return kBases[byte % 10];
}

// One request of the input. Flags: 1 JSON body for a write (an array of numbers), 2 append,
// 4 no creating, 8 the options header unreadable, 16 recursive, 32 without the key, 64 from a
// remote page, 128 a body past its limit (for a write only announced, as the bridge does).
Sent make_request(const World& w, std::string_view op, std::size_t index, Answer& answer) {
  static const char* kCommands[] = {"plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:fs|write_file",
                                    "plugin:fs|mkdir", "plugin:fs|rename", "plugin:fs|write_text_file",
                                    "plugin:fs|remove", "plugin:fs|scope-app-index"};
  static const std::size_t kLengths[] = {0, 1, 7, 300, 4096, 65536, 3, 256u << 10};
  const std::string command = kCommands[static_cast<unsigned char>(op[0]) % 8];
  const auto base = base_from(static_cast<unsigned char>(op[1]));
  const auto flags = static_cast<unsigned char>(op[2]);
  // The same content as a JSON array of numbers is several times larger: kept short.
  const std::size_t length = std::min<std::size_t>(kLengths[static_cast<unsigned char>(op[3]) % 8], flags & 1 ? 4096 : SIZE_MAX);
  const std::string_view rest = op.substr(4);

  Sent sent;
  sent.letter = static_cast<char>('A' + index);
  json options = json::object();
  if (base) options["baseDir"] = *base;
  if (flags & 2) options["append"] = true;
  if (flags & 4) options["create"] = false;
  if (flags & 16) options["recursive"] = true;

  platform::Headers headers{{std::string(kKeyHeader), flags & 32 ? std::string("wrong") : std::string(kKey)},
                            {"Origin", flags & 64 ? "https://example.invalid" : "quillstreak://localhost"}};
  std::vector<std::uint8_t> body;
  const auto dump = [](const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); };
  if (command.find("write") != std::string::npos) {
    sent.writes = true;
    sent.length = length;
    sent.paths = {w.tree.path_from(rest)};
    headers.push_back({"path", percent_encoded(sent.paths[0])});
    headers.push_back({"options", flags & 8 ? std::string("undefined") : dump(options)});
    if (flags & 1) {
      headers.push_back({"Content-Type", "application/json"});
      const std::string array = dump(json(std::vector<int>(length, sent.letter)));
      body.assign(array.begin(), array.end());
    } else {
      headers.push_back({"Content-Type", "application/octet-stream"});
      headers.push_back({"Body-Length", std::to_string(flags & 128 ? core::kMaxBodyBytes + 1 : length)});
      body.assign(length, static_cast<std::uint8_t>(sent.letter));
    }
  } else {
    json args = json::object();
    if (command.ends_with("rename")) {
      const auto split = rest.find('\xFE');
      sent.paths = {w.tree.path_from(rest.substr(0, split)),
                    w.tree.path_from(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1))};
      args["oldPath"] = sent.paths[0];
      args["newPath"] = sent.paths[1];
      args["options"] = {{"oldPathBaseDir", base ? json(*base) : json()}, {"newPathBaseDir", base ? json(*base) : json()}};
    } else {
      sent.paths = {w.tree.path_from(rest)};
      args["path"] = sent.paths[0];
      args["options"] = options;
    }
    headers.push_back({"Content-Type", "application/json"});
    std::string text = dump(args);
    if (flags & 128) text += std::string(core::kMaxArgumentBytes, ' ');
    body.assign(text.begin(), text.end());
  }
  const std::string uri = "quillstreak-ipc://localhost/" + percent_encoded(command);
  sent.request = std::make_shared<FakeRequest>(uri, std::move(headers), std::move(body), w.window.web_view(), answer);
  return sent;
}

// A file holds whole writes only: perhaps one of the tree's own contents, then whole bodies,
// each a run of its request's letter exactly as long as that body.
void check_whole(const fs::path& path, const std::vector<Sent>& sent) {
  std::error_code ec;
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return;
  if (fs::file_size(path, ec) > (8u << 20)) {
    if (fs::file_size(path, ec) != (std::uintmax_t{256} << 20) + 1) LinkTree::escaped("a file grew torn: " + path.string());
    return;  // the tree's sparse file, as it was
  }
  std::string text = LinkTree::contents(path);
  for (const auto& original : LinkTree::originals())
    if (text.starts_with(original)) {
      text.erase(0, original.size());
      break;
    }
  while (!text.empty()) {
    const std::size_t index = static_cast<unsigned char>(text[0]) - 'A';
    if (index >= sent.size() || !sent[index].writes) LinkTree::escaped("bytes no write sent in " + path.string());
    const std::size_t run = std::min(text.find_first_not_of(text[0]), text.size());
    if (run != sent[index].length) LinkTree::escaped("a torn write in " + path.string());
    text.erase(0, run);
  }
}

// Whether any request named this (as a path's last name, or anywhere in it).
bool named(const std::vector<Sent>& sent, std::string_view name) {
  return std::any_of(sent.begin(), sent.end(), [&](const Sent& one) {
    return std::any_of(one.paths.begin(), one.paths.end(), [&](const auto& p) { return p.find(name) != std::string::npos; });
  });
}

void check_tree(const World& w, const std::vector<Sent>& sent) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(w.tree.home, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const std::string name = it->path().filename();
    if (services::fs::is_temporary_name(name)) {
      // The page may name a temporary's name itself, and another instance's write holds its own.
      if (name != kHeldTemporary && !named(sent, name)) LinkTree::escaped("a temporary was left behind: " + it->path().string());
      continue;
    }
    if (it->path().parent_path() != w.tree.app / "webview/localstorage") check_whole(it->path(), sent);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = world();
  const auto main = platform::MainThread::adopt();
  w.tree.build();
  // A leftover of a write cut short, and a write of another instance still under way.
  LinkTree::put(w.tree.quill / ".qs-00000000000000ff.tmp", "left");
  LinkTree::put(w.tree.quill / "d" / kHeldTemporary, "held");
  for (const char* name : {".qs-00000000000000ff.tmp", "d/.qs-00000000000000ee.tmp"})
    fs::last_write_time(w.tree.quill / name, fs::file_time_type::clock::now() - std::chrono::hours(1));
  const int held = ::open((w.tree.quill / "d" / kHeldTemporary).c_str(), O_RDONLY | O_CLOEXEC);
  if (held < 0 || ::flock(held, LOCK_EX) != 0) LinkTree::escaped("the held temporary could not be locked");

  services::fs::FsService service;
  service.initialise(main, w.context);
  bridge::IpcRouter router(std::string(kKeyHeader), std::string(kKey), *w.gate, {{"fs", &service}}, nullptr);

  std::vector<Sent> sent;
  std::vector<Answer> answers(kMaxRequests);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty() && sent.size() < kMaxRequests) {
    const auto end = rest.find('\xFF');
    const auto op = rest.substr(0, end);
    if (op.size() >= 4) sent.push_back(make_request(w, op, sent.size(), answers[sent.size()]));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  for (auto& one : sent) router.handle(main, one.request);
  pump_until([&] {
    return std::all_of(answers.begin(), answers.begin() + static_cast<std::ptrdiff_t>(sent.size()),
                       [](const Answer& a) { return a.count > 0; });
  });
  wait_for_workers(w.workers);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }

  for (std::size_t i = 0; i < sent.size(); ++i) {
    if (answers[i].count != 1) LinkTree::escaped("a request was answered " + std::to_string(answers[i].count) + " times");
    LinkTree::check_answer(answers[i].body);
  }
  w.tree.check_untouched();
  if (!named(sent, kHeldTemporary) && LinkTree::contents(w.tree.quill / "d" / kHeldTemporary) != "held")
    LinkTree::escaped("the sweep removed a temporary a running write holds");
  check_tree(w, sent);
  ::close(held);
  return 0;
}
