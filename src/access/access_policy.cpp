/*
 * Puts the compiled access rules behind the framework's request, file-scope and URL gates.
 * RulesPolicy hands each gate it creates a shared pointer to the same AccessRules, so the
 * admitting entries a request check hands out stay valid for as long as any gate exists. The
 * request gate wraps those entries in a RuleAdmission. The file and URL gates later downcast that
 * admission to get the entries back, and use them to pick the command scopes that apply alongside
 * the global and run-time grants.
 */
#include "access/access_policy.h"

#include "access/access_rules.h"
#include "access/file_access.h"
#include "access/runtime_file_scope.h"

namespace qs::access {
namespace {

// Requested paths are compared by their text, lexically normal, and so are the folders.
std::filesystem::path folder(const core::AppFolders& folders, core::BaseDirectory dir) {
  // A folder the platform cannot name becomes an empty path rather than failing construction.
  const auto base = folders.base(dir);
  return base ? *base : std::filesystem::path();
}

// The admitting entries point into the rules, which every gate keeps alive.
class RuleAdmission final : public core::Admission {
 public:
  explicit RuleAdmission(std::vector<const RuleEntry*> admitting) : entries(std::move(admitting)) {}
  const std::vector<const RuleEntry*> entries;
};

std::span<const RuleEntry* const> entries_of(const core::Admission* admission) {
  // A null admission, or one made by some other gate type, yields an empty span, so the file and
  // URL tests then run with no admitting entries.
  const auto* ours = dynamic_cast<const RuleAdmission*>(admission);
  if (!ours) return {};
  return ours->entries;
}

class RulesRequestGate final : public core::RequestGate {
 public:
  RulesRequestGate(std::shared_ptr<const AccessRules> rules, std::string app_origin)
      : rules_(std::move(rules)), app_origin_(std::move(app_origin)) {}

  Result<std::shared_ptr<const core::Admission>> check(const std::string& command,
                                                       const core::Caller& caller) const override {
    Decision decision = rules_->check(command, caller, app_origin_);
    if (decision.refusal) return std::move(*decision.refusal);
    // An admitted request with no admitting entries gets a null admission rather than an empty
    // RuleAdmission. This happens for the channel-data command, and for commands the rules do not
    // refuse when no entry matched.
    if (decision.entries.empty()) return std::shared_ptr<const core::Admission>();
    return std::shared_ptr<const core::Admission>(std::make_shared<RuleAdmission>(std::move(decision.entries)));
  }

 private:
  std::shared_ptr<const AccessRules> rules_;
  std::string app_origin_;
};

class RulesFileScope final : public core::FileScopeGate {
 public:
  // The initialiser list dereferences rules_ and passes runtime_ by reference. This works only
  // because both are declared, and so constructed, before files_.
  RulesFileScope(std::shared_ptr<const AccessRules> rules, const core::AppFolders& folders)
      : rules_(std::move(rules)),
        files_(*rules_,
               FolderMap{folder(folders, core::BaseDirectory::AppConfig),
                                 folder(folders, core::BaseDirectory::AppData),
                                 folder(folders, core::BaseDirectory::AppLocalData),
                                 folder(folders, core::BaseDirectory::AppCache),
                                 folder(folders, core::BaseDirectory::AppLog)},
               runtime_) {}

  bool admits(const std::filesystem::path& path, const core::Admission* admission) const override {
    return files_.admits(path, entries_of(admission));
  }
  void allow_file(const std::filesystem::path& path) override { runtime_.allow_file(path); }
  void allow_directory(const std::filesystem::path& path, bool recursive) override {
    runtime_.allow_directory(path, recursive);
  }
  // Forbidding always applies recursively; this interface gives no way to forbid a single level.
  void forbid_directory(const std::filesystem::path& path) override { runtime_.forbid_directory(path, true); }

 private:
  std::shared_ptr<const AccessRules> rules_;
  RuntimeFileScope runtime_;  // before files_, which refers to it
  FileAccess files_;
};

class RulesUrlGate final : public core::UrlGate {
 public:
  explicit RulesUrlGate(std::shared_ptr<const AccessRules> rules) : rules_(std::move(rules)) {}
  bool admits(std::string_view url, const core::Admission* admission) const override {
    return rules_->url_allowed(url, entries_of(admission));
  }

 private:
  std::shared_ptr<const AccessRules> rules_;
};

class RulesPolicy final : public core::AccessPolicy {
 public:
  explicit RulesPolicy(std::shared_ptr<const AccessRules> rules) : rules_(std::move(rules)) {}
  std::unique_ptr<core::RequestGate> request_gate(std::string app_origin) const override {
    return std::make_unique<RulesRequestGate>(rules_, std::move(app_origin));
  }
  std::unique_ptr<core::FileScopeGate> file_scope(const core::AppFolders& folders) const override {
    return std::make_unique<RulesFileScope>(rules_, folders);
  }
  std::unique_ptr<core::UrlGate> url_scope() const override { return std::make_unique<RulesUrlGate>(rules_); }

 private:
  std::shared_ptr<const AccessRules> rules_;
};

}  // namespace

// A failure to resolve the compiled grants is passed up unchanged, and no policy is created.
Result<std::shared_ptr<const core::AccessPolicy>> make_access_policy() {
  auto rules = AccessRules::build();
  if (!rules) return std::move(rules).error();
  return make_access_policy(std::move(rules).value());
}

std::shared_ptr<const core::AccessPolicy> make_access_policy(std::shared_ptr<const AccessRules> rules) {
  return std::make_shared<RulesPolicy>(std::move(rules));
}

}  // namespace qs::access
