/*
 * Keeps allow and forbid pattern maps that callers add to while the application runs, guarded by
 * one mutex, and tells registered listeners after every addition. Each path is escaped into an
 * exact pattern, and a directory also gets a "*" or "**" pattern below it. Checks strip a trailing
 * separator and match against every stored pattern.
 */
#include "access/runtime_file_scope.h"

#include <algorithm>
#include <vector>

#include "access/path_scope.h"

namespace qs::access {
namespace {

bool any_matches(const std::map<std::string, Glob>& patterns, std::string_view path) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const auto& p) { return p.second.matches(path); });
}

}  // namespace

void RuntimeFileScope::add(Patterns& into, const std::filesystem::path& path, std::string_view suffix,
                           Change change) {
  const std::string base = escape_glob(without_trailing_separator(path.native()));
  std::vector<std::string> patterns{base};
  if (!suffix.empty()) patterns.push_back(base + (base == "/" ? "" : "/") + std::string(suffix));
  std::vector<Listener> to_notify;
  {
    std::lock_guard lock(mutex_);
    for (const auto& pattern : patterns) {
      // Keys are the pattern texts, so adding the same path twice stores it once.
      if (into.contains(pattern)) continue;
      // Escaped literals, "*" and a whole-segment "**" always compile.
      if (auto glob = Glob::compile(pattern, GlobMode::Path)) into.emplace(pattern, std::move(*glob));
    }
    // Listeners are notified on every call, even when nothing new was stored.
    for (const auto& [id, listener] : listeners_) to_notify.push_back(listener);
  }
  // Outside the lock, so that a listener may read the scope.
  const Event event{change, path};
  for (const auto& listener : to_notify) listener(event);
}

void RuntimeFileScope::allow_file(const std::filesystem::path& path) { add(allowed_, path, {}, Change::Allowed); }

void RuntimeFileScope::allow_directory(const std::filesystem::path& path, bool recursive) {
  add(allowed_, path, recursive ? "**" : "*", Change::Allowed);
}

void RuntimeFileScope::forbid_file(const std::filesystem::path& path) {
  add(forbidden_, path, {}, Change::Forbidden);
}

void RuntimeFileScope::forbid_directory(const std::filesystem::path& path, bool recursive) {
  add(forbidden_, path, recursive ? "**" : "*", Change::Forbidden);
}

bool RuntimeFileScope::is_allowed(std::string_view path) const {
  const std::string p = without_trailing_separator(path);
  std::lock_guard lock(mutex_);
  return any_matches(allowed_, p);
}

bool RuntimeFileScope::is_forbidden(std::string_view path) const {
  const std::string p = without_trailing_separator(path);
  std::lock_guard lock(mutex_);
  return any_matches(forbidden_, p);
}

RuntimeFileScope::ListenerId RuntimeFileScope::listen(Listener listener) {
  std::lock_guard lock(mutex_);
  listeners_.emplace(next_listener_, std::move(listener));
  // Ids only increase, so an id that has been unlistened is not handed out again.
  return next_listener_++;
}

void RuntimeFileScope::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  // Erasing an unknown id does nothing.
  listeners_.erase(id);
}

}  // namespace qs::access
