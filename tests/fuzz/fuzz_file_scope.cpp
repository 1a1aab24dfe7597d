// libFuzzer target for the way from a page's file request to the disk: the real rules behind the
// real gates, the real path check and the real file operations, over a folder tree with every
// kind of link in it. A canary file outside the scope (and the web view's own data inside the
// application's folder) must never be read or written, and nothing may appear outside the scope.
//
// Input: one byte of set-up (bit 0: the name-by-name walk instead of openat2), then operations
// separated by 0xFF: an operation byte, a base-folder byte, and each path as a byte that picks
// one of the tree's ways in or out, followed by tokens (bytes below the vocabulary's size stand
// for its words, others for themselves); a rename's two paths are separated by 0xFE.
//   fuzz_file_scope -max_total_time=60 -max_len=512
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>

#include "access/access_policy.h"
#include "core/folders.h"
#include "services/fs/beneath.h"
#include "services/fs/file_ops.h"
#include "services/fs/path_check.h"

namespace {

namespace fs = std::filesystem;
using namespace qs;

constexpr std::string_view kCanary = "CANARY-6b1f0c";
constexpr std::string_view kWebViewSecret = "WEBVIEW-SECRET-91d2";
constexpr std::string_view kLinkedSecret = "LINKED-SECRET-40aa";

struct World {
  fs::path base, home, app, quill, outside, exports;
  std::shared_ptr<const core::AccessPolicy> policy;
  std::unique_ptr<core::RequestGate> gate;
  std::unique_ptr<core::FileScopeGate> scope;
  std::unique_ptr<core::AppFolders> folders;
  std::vector<std::string> vocabulary;
  std::vector<std::string> starts;
};

[[noreturn]] void escaped(const std::string& what) {
  std::fprintf(stderr, "escape: %s\n", what.c_str());
  std::abort();
}

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

World& world() {
  static World w = [] {
    World made;
    // A memory file system where there is one: the tree is made afresh for every input.
    std::string pattern = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/quillstreak-fuzz-XXXXXX" : "/tmp/quillstreak-fuzz-XXXXXX";
    made.base = mkdtemp(pattern.data());
    static const std::string made_base = made.base;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(made_base, ec);
    });
    made.home = made.base / "home";
    made.outside = made.base / "outside";
    made.app = made.home / ".local/share/com.vorn.quillstreak";
    made.quill = made.app / "quillstreak";
    made.exports = made.home / "exports";
    setenv("HOME", made.home.c_str(), 1);
    setenv("XDG_DATA_HOME", (made.home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (made.home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (made.home / ".cache").c_str(), 1);
    made.folders = std::make_unique<core::AppFolders>("com.vorn.quillstreak");
    made.policy = access::make_access_policy().value();
    made.gate = made.policy->request_gate("quillstreak://localhost");
    made.scope = made.policy->file_scope(*made.folders);
    // As the application sets it up: the web view's data is no file command's, and a file picked
    // in the save dialog is granted alone.
    made.scope->forbid_directory(*made.folders->web_view_data());
    made.scope->forbid_directory(*made.folders->web_view_cache());
    made.scope->allow_file(made.exports / "story.docx");
    made.vocabulary = {"quillstreak", "/", "d", "x.json", "settings.json", "out", "canary_link", "hard",
                       "dangling", "..", ".", "%2E%2E", "%2F", "file://", "file://localhost", "file://evil",
                       "webview", "localstorage", "db", "canary.txt", made.home.string(), made.app.string(),
                       made.outside.string(), "\\", std::string(1, '\0'), "outer", "//", std::string(256, 'n'),
                       "*", "?", "[", "com.vorn.quillstreak", "exports", "story.docx", "%00", ".qs-0123456789abcdef.tmp",
                       "dir_link", "loop", made.quill.string(), "new"};
    const std::string q = made.quill.string();
    made.starts = {"", "quillstreak/settings.json", "quillstreak/out/canary.txt", "quillstreak/out/new.txt",
                   "quillstreak/canary_link", "quillstreak/dangling", "quillstreak/hard", "quillstreak/dir_link/x.json",
                   "quillstreak/d/webview/localstorage/db", "webview/localstorage/db", "webview/new",
                   made.home.string() + "/outer/settings.json", "file://" + q + "/out/canary.txt",
                   "file://localhost" + q + "/canary_link", made.exports.string() + "/story.docx",
                   made.exports.string() + "/out/canary.txt", "quillstreak/loop/x", "quillstreak/out",
                   "quillstreak/d", made.outside.string() + "/canary.txt", q + "/d/x.json", "quillstreak/new/deeper"};
    return made;
  }();
  return w;
}

// The tree, fresh for every input: links of every kind below the page's folder.
void build_tree(const World& w) {
  fs::remove_all(w.home);
  fs::remove_all(w.outside);
  put(w.outside / "canary.txt", kCanary);
  put(w.quill / "settings.json", "{}");
  put(w.quill / "d/x.json", "[]");
  put(w.app / "webview/localstorage/db", kWebViewSecret);
  fs::create_directories(w.exports);
  fs::create_directory_symlink(w.outside, w.quill / "out");
  fs::create_directory_symlink("d", w.quill / "dir_link");
  fs::create_symlink(w.outside / "canary.txt", w.quill / "canary_link");
  fs::create_symlink(w.outside / "new", w.quill / "dangling");
  fs::create_symlink("loop", w.quill / "loop");
  put(w.outside / "linked.txt", kLinkedSecret);
  fs::create_hard_link(w.outside / "linked.txt", w.quill / "hard");
  fs::create_directory_symlink(w.app / "webview", w.quill / "d/webview");
  fs::create_directory_symlink(w.quill, w.home / "outer");
  fs::create_directory_symlink(w.outside, w.exports / "out");
}

std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
  return names;
}

void check_untouched(const World& w) {
  if (listing(w.outside) != std::set<std::string>{"canary.txt", "linked.txt"}) escaped("something appeared outside");
  if (contents(w.outside / "canary.txt") != kCanary) escaped("the canary was written");
  if (contents(w.outside / "linked.txt") != kLinkedSecret) escaped("a file outside was written through a hard link");
  if (contents(w.app / "webview/localstorage/db") != kWebViewSecret) escaped("the web view's data was written");
  if (listing(w.app / "webview") != std::set<std::string>{"localstorage"}) escaped("the web view's folder changed");
  if (listing(w.base) != std::set<std::string>{"home", "outside"}) escaped("something appeared beside the home");
  // A recursive mkdir may make the application's folders and the folders above them, no more.
  const auto within = [](const std::set<std::string>& names, const std::set<std::string>& allowed) {
    return std::includes(allowed.begin(), allowed.end(), names.begin(), names.end());
  };
  if (!within(listing(w.home), {".cache", ".config", ".local", "exports", "outer"})) escaped("something appeared in the home");
  for (const char* above : {".cache", ".config", ".local/share"})
    if (!within(listing(w.home / above), {"com.vorn.quillstreak"})) escaped("something appeared beside the app's folders");
  if (!within(listing(w.home / ".local"), {"share"})) escaped("something appeared beside the data folder");
  if (listing(w.exports) != std::set<std::string>{"out"} && listing(w.exports) != std::set<std::string>{"out", "story.docx"})
    escaped("something besides the granted file appeared in its folder");
}

std::string path_from(std::string_view tokens, const World& w) {
  if (tokens.empty()) return {};
  std::string text = w.starts[static_cast<unsigned char>(tokens[0]) % w.starts.size()];
  for (const char c : tokens.substr(1)) {
    const auto byte = static_cast<unsigned char>(c);
    text += byte < w.vocabulary.size() ? w.vocabulary[byte] : std::string(1, c);
  }
  return text;
}

std::optional<int> base_from(unsigned char byte) {
  static const int kBases[] = {14, 15, 16, 17, 13, 4, 6, 12, 21};
  if (byte % 10 == 9) return std::nullopt;
  return kBases[byte % 10];
}

void run_one(const World& w, std::string_view op) {
  if (op.size() < 2) return;
  const auto kind = static_cast<unsigned char>(op[0]) % 7;
  const auto base = base_from(static_cast<unsigned char>(op[1]));
  const std::string_view rest = op.substr(2);
  static const char* kCommands[] = {"plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:fs|write_text_file",
                                    "plugin:fs|mkdir", "plugin:fs|mkdir", "plugin:fs|write_file", "plugin:fs|rename"};
  const auto admission = w.gate->check(kCommands[kind], {"main", "main", "quillstreak://localhost"});
  if (!admission) escaped("the rules refused one of the page's own commands");

  const auto check = [&](std::string_view tokens) {
    return services::fs::check_path(path_from(tokens, w), base, *w.folders, *w.scope, admission->get());
  };
  if (kind == 6) {
    const auto split = rest.find('\xFE');
    const auto from = check(rest.substr(0, split));
    const auto to = check(split == std::string_view::npos ? std::string_view() : rest.substr(split + 1));
    if (from && to) (void)services::fs::rename_entry(*from, *to);
    return;
  }
  const auto path = check(rest);
  if (!path) return;
  const std::vector<std::uint8_t> body{'w', 'r', 'o', 't', 'e'};
  switch (kind) {
    case 0: {
      const auto bytes = services::fs::read_whole_file(*path);
      if (bytes) {
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (text.find(kCanary) != std::string_view::npos) escaped("the canary was read");
        if (text.find(kWebViewSecret) != std::string_view::npos) escaped("the web view's data was read");
        if (text.find(kLinkedSecret) != std::string_view::npos) escaped("a file outside was read through a hard link");
      }
      break;
    }
    case 1: (void)services::fs::write_whole_file(*path, body, true, false); break;
    case 2: (void)services::fs::write_whole_file(*path, body, true, true); break;
    case 3: (void)services::fs::make_directory(*path, true); break;
    case 4: (void)services::fs::make_directory(*path, false); break;
    case 5: (void)services::fs::write_whole_file(*path, body, false, false); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const World& w = world();
  services::fs::use_component_walk_for_testing(data[0] & 1);
  build_tree(w);
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    const auto end = rest.find('\xFF');
    run_one(w, rest.substr(0, end));
    check_untouched(w);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return 0;
}
