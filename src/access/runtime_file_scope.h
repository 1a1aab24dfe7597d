// Paths the file service may touch beyond the rule scopes, granted while the program runs: the
// file picked in the save dialog, and files or folders dropped onto the window. It starts empty,
// only grows, and ends with the process.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "access/glob.h"

namespace qs::access {

class RuntimeFileScope {
 public:
  enum class Change { Allowed, Forbidden };
  struct Event {
    Change change;
    std::filesystem::path path;
  };
  using Listener = std::function<void(const Event&)>;
  using ListenerId = std::size_t;

  /// Exactly this path: its pattern characters are escaped, so "/x/a[1].txt" admits that one
  /// file and neither "/x/a1.txt" nor anything below it.
  void allow_file(const std::filesystem::path& path);
  /// The folder itself and its direct entries, or everything below it when recursive.
  void allow_directory(const std::filesystem::path& path, bool recursive);
  void forbid_file(const std::filesystem::path& path);
  void forbid_directory(const std::filesystem::path& path, bool recursive);

  /// `path` absolute and normalised, as the file service hands it to the check.
  [[nodiscard]] bool is_allowed(std::string_view path) const;
  [[nodiscard]] bool is_forbidden(std::string_view path) const;

  /// Every grant is announced, after it took effect, on the thread that made it; a pattern that
  /// was already present changes nothing but is announced all the same.
  ListenerId listen(Listener listener);
  void unlisten(ListenerId id);

 private:
  using Patterns = std::map<std::string, Glob>;  // the patterns form a set
  void add(Patterns& into, const std::filesystem::path& path, std::string_view suffix, Change change);

  mutable std::mutex mutex_;
  Patterns allowed_;
  Patterns forbidden_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId next_listener_ = 0;
};

}  // namespace qs::access
