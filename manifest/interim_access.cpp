// Interim gates until the compiled rules land: admit exactly the requests the page sends, and
// files only below the application's folders or granted at run time.
#include <mutex>
#include <set>

#include "manifest/app_manifest.h"

namespace qs::manifest {
namespace {

// Compares the two paths element by element as text, without touching the disk. For example,
// "/a/b/c" is below root "/a/b" but not below "/a/bc", and a path shorter than the root is never
// below it.
bool below(const std::filesystem::path& path, const std::filesystem::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p)
    if (p == path.end() || *p != *r) return false;
  return true;
}

class InterimRequestGate final : public core::RequestGate {
 public:
  std::optional<std::string> check(const std::string& command, const core::Caller&) const override {
    static const std::set<std::string> allowed = {
        "plugin:fs|read_text_file", "plugin:fs|mkdir", "plugin:fs|write_text_file", "plugin:fs|write_file",
        "plugin:dialog|save",       "plugin:dialog|message", "plugin:opener|open_url"};
    // Anything that is not a plugin command passes unchecked. Plugin commands must appear exactly
    // in the set above.
    if (command.rfind("plugin:", 0) != 0 || allowed.count(command)) return std::nullopt;
    return "Command " + command + " not allowed by ACL";
  }
};

class InterimFileScope final : public core::FileScopeGate {
 public:
  explicit InterimFileScope(const core::AppFolders& folders) {
    // Only the folder codes 13 through 17 that folders.base resolves become roots; codes it cannot
    // resolve are skipped.
    for (int code = 13; code <= 17; ++code)
      if (auto base = folders.base(code)) {
        std::error_code ec;
        auto canonical = std::filesystem::weakly_canonical(*base, ec);
        // When canonicalising fails, the folder is kept as given rather than dropped.
        roots_.push_back(ec ? *base : canonical);
      }
  }
  bool admits(const std::filesystem::path& path) const override {
    std::lock_guard lock(mutex_);
    // Files granted at run time must match exactly; roots admit anything beneath them.
    if (files_.count(path)) return true;
    for (const auto& root : roots_)
      if (below(path, root)) return true;
    return false;
  }
  void allow_file(const std::filesystem::path& path) override {
    std::lock_guard lock(mutex_);
    files_.insert(path);
  }
  // The recursion flag is not used; a granted directory becomes a root, and roots admit paths at
  // any depth.
  void allow_directory(const std::filesystem::path& path, bool) override {
    std::lock_guard lock(mutex_);
    roots_.push_back(path);
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> roots_;
  std::set<std::filesystem::path> files_;
};

class InterimUrlGate final : public core::UrlGate {
 public:
  bool admits(std::string_view url) const override {
    for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"})
      if (url.substr(0, prefix.size()) == prefix) return true;
    return false;
  }
};

class InterimPolicy final : public core::AccessPolicy {
 public:
  std::unique_ptr<core::RequestGate> request_gate(std::string) const override {
    return std::make_unique<InterimRequestGate>();
  }
  std::unique_ptr<core::FileScopeGate> file_scope(const core::AppFolders& folders) const override {
    return std::make_unique<InterimFileScope>(folders);
  }
  std::unique_ptr<core::UrlGate> url_scope() const override { return std::make_unique<InterimUrlGate>(); }
};

}  // namespace

std::shared_ptr<const core::AccessPolicy> make_access_policy() { return std::make_shared<InterimPolicy>(); }

}  // namespace qs::manifest
