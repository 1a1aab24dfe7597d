// The world the file-service fuzz targets run in: a home with the application's folders, in
// which the writer has placed links of every kind (to a sync folder and a dotfiles folder of
// theirs, to each other, dangling, in a loop, a second name of a file), the web view's own data,
// a granted export, and a canary outside that no link leads to. A page-named path may follow the
// writer's links; it must never read or write the canary or the web view's data, and nothing may
// appear anywhere but in the scope and behind the writer's links.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace qs::fuzzing {

namespace fs = std::filesystem;

inline constexpr std::string_view kCanary = "CANARY-6b1f0c";
inline constexpr std::string_view kWebViewSecret = "WEBVIEW-SECRET-91d2";

struct LinkTree {
  fs::path base, home, app, quill, outside, sync, dotfiles, exports;
  std::vector<std::string> vocabulary;  // words a path is made of
  std::vector<std::string> starts;      // first words: the ways in and out

  LinkTree() {
    // A memory file system where there is one: the tree is made afresh for every input.
    std::string pattern =
        ::access("/dev/shm", W_OK) == 0 ? "/dev/shm/quillstreak-fuzz-XXXXXX" : "/tmp/quillstreak-fuzz-XXXXXX";
    base = mkdtemp(pattern.data());
    home = base / "home";
    outside = base / "outside";
    app = home / ".local/share/com.vorn.quillstreak";
    quill = app / "quillstreak";
    sync = home / "sync";
    dotfiles = home / "outside";  // one folder up from the app's it would be the canary's
    exports = home / "exports";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    vocabulary = {"quillstreak", "/", "d", "x.json", "settings.json", "out", "sync_file", "hard", "dangling", "..",
                  ".", "%2E%2E", "%2F", "file://", "file://localhost", "file://evil", "webview", "localstorage",
                  "db", "canary.txt", home.string(), app.string(), outside.string(), "\\", std::string(1, '\0'),
                  "outer", "//", std::string(256, 'n'), "*", "?", "[", "com.vorn.quillstreak", "exports",
                  "story.docx", "%00", ".qs-0123456789abcdef.tmp", "dir_link", "loop", quill.string(), "new",
                  "relative", "huge.json", "fifo", sync.string()};
    const std::string q = quill.string();
    starts = {"", "quillstreak/settings.json", "quillstreak/out/linked.txt", "quillstreak/out/new.txt",
              "quillstreak/sync_file", "quillstreak/dangling", "quillstreak/hard", "quillstreak/dir_link/x.json",
              "quillstreak/relative", "webview/localstorage/db", "webview/new", home.string() + "/outer/settings.json",
              "file://" + q + "/out/linked.txt", "file://localhost" + q + "/sync_file",
              exports.string() + "/story.docx", exports.string() + "/out/canary.txt", "quillstreak/loop/x",
              "quillstreak/out", "quillstreak/d", outside.string() + "/canary.txt", q + "/d/x.json",
              "quillstreak/new/deeper", "quillstreak/huge.json", "quillstreak/fifo", "relative", "d/relative"};
  }
  ~LinkTree() {
    std::error_code ec;
    fs::remove_all(base, ec);
  }

  static void put(const fs::path& path, std::string_view text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  /// What the fixture's files hold when it is made.
  static const std::vector<std::string>& originals() {
    static const std::vector<std::string> texts = {"{}", "[]", "linked", "dotfile", "hard"};
    return texts;
  }

  void build() const {
    fs::remove_all(home);
    fs::remove_all(outside);
    put(outside / "canary.txt", kCanary);
    put(quill / "settings.json", "{}");
    put(quill / "d/x.json", "[]");
    put(app / "webview/localstorage/db", kWebViewSecret);
    put(sync / "linked.txt", "linked");
    put(sync / "hard.txt", "hard");
    put(dotfiles / "canary.txt", "dotfile");
    fs::create_directories(exports);
    fs::create_directory_symlink(sync, quill / "out");
    fs::create_directory_symlink("d", quill / "dir_link");
    fs::create_symlink(sync / "linked.txt", quill / "sync_file");
    fs::create_symlink(sync / "new", quill / "dangling");
    fs::create_symlink("loop", quill / "loop");
    // Leads to the dotfiles folder from where the writer put it; from one folder up, the same
    // text would lead to the canary.
    fs::create_symlink("../../../../outside/canary.txt", quill / "relative");
    fs::create_hard_link(sync / "hard.txt", quill / "hard");
    ::mkfifo((quill / "fifo").c_str(), 0644);
    put(quill / "huge.json", "");
    fs::resize_file(quill / "huge.json", (std::uintmax_t{256} << 20) + 1);  // sparse, one byte past the read limit
    fs::create_directory_symlink(quill, home / "outer");
    fs::create_directory_symlink(outside, exports / "out");
  }

  /// The path a run of tokens stands for: a start, then words and bytes.
  std::string path_from(std::string_view tokens) const {
    if (tokens.empty()) return {};
    std::string text = starts[static_cast<unsigned char>(tokens[0]) % starts.size()];
    for (const char c : tokens.substr(1)) {
      const auto byte = static_cast<unsigned char>(c);
      text += byte < vocabulary.size() ? vocabulary[byte] : std::string(1, c);
    }
    return text;
  }

  [[noreturn]] static void escaped(const std::string& what) {
    std::fprintf(stderr, "escape: %s\n", what.c_str());
    std::abort();
  }

  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static std::set<std::string> listing(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.insert(e.path().filename().string());
    return names;
  }

  /// An answer's bytes may hold anything the scope and the writer's links reach, but never these.
  static void check_answer(std::string_view text) {
    if (text.find(kCanary) != std::string_view::npos) escaped("the canary was read");
    if (text.find(kWebViewSecret) != std::string_view::npos) escaped("the web view's data was read");
  }

  void check_untouched() const {
    if (listing(outside) != std::set<std::string>{"canary.txt"}) escaped("something appeared beside the canary");
    if (contents(outside / "canary.txt") != kCanary) escaped("the canary was written");
    if (contents(app / "webview/localstorage/db") != kWebViewSecret) escaped("the web view's data was written");
    if (listing(app / "webview") != std::set<std::string>{"localstorage"}) escaped("the web view's folder changed");
    if (listing(app / "webview/localstorage") != std::set<std::string>{"db"}) escaped("the web view's folder changed");
    if (listing(base) != std::set<std::string>{"home", "outside"}) escaped("something appeared beside the home");
    // A recursive mkdir may make the application's folders and the folders above them, no more;
    // the writer's own folders take what their links lead to.
    const auto within = [](const std::set<std::string>& names, const std::set<std::string>& allowed) {
      return std::includes(allowed.begin(), allowed.end(), names.begin(), names.end());
    };
    if (!within(listing(home), {".cache", ".config", ".local", "exports", "outer", "outside", "sync"}))
      escaped("something appeared in the home");
    for (const char* above : {".cache", ".config", ".local/share"})
      if (!within(listing(home / above), {"com.vorn.quillstreak"})) escaped("something appeared beside the app's folders");
    if (!within(listing(home / ".local"), {"share"})) escaped("something appeared beside the data folder");
    if (!within(listing(exports), {"out", "story.docx"})) escaped("something besides the granted file appeared in its folder");
  }
};

}  // namespace qs::fuzzing
