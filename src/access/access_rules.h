// The window's access rules and the check every page request passes before any command runs.
//
// How the host uses it:
//   auto rules = AccessRules::build();                      // once, on the context thread
//   Decision d = rules->check(name, caller, app_address);   // bridge, main thread, every request
//   if (d.refusal) answer_error(*d.refusal);                // "Command <name> not allowed by ACL"
//   else run the command, handing it d.entries (its command scopes come from them);
//   FileAccess files(*rules, folders, runtime_scope);       // file service, once
//   files.admits(joined_path, d.entries);                   // before touching the disk
//   rules->url_allowed(url, d.entries);                     // link opener, before launching
//
// The rules are read-only after build(); one lock guards the look-ups of the check and the scope
// caches, which fill on first use. Entries handed out point into the rules and live as long as
// the AccessRules object. All members are safe to call from any thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "access/catalog.h"
#include "core/caller.h"
#include "access/rules_model.h"

namespace qs::access {

using core::Caller;

/// The bridge's own request for the data of a channel; the rules never refuse it.
inline constexpr std::string_view kChannelDataCommand = "plugin:__HOSTKIT_CHANNEL__|fetch";

struct [[nodiscard]] Decision {
  std::vector<const RuleEntry*> entries;  // the admitting entries, in list order
  std::optional<Error> refusal;           // set when refused; the text the page's promise rejects with
  [[nodiscard]] bool admitted() const noexcept { return !refusal; }
};

class AccessRules {
 public:
  /// The compiled catalog with the compiled grants of the window `main` resolved against it.
  [[nodiscard]] static Result<std::shared_ptr<const AccessRules>> build();
  /// Rules assembled from parts, for other grants than the compiled ones; `catalog` must outlive
  /// the rules (the compiled one is static).
  [[nodiscard]] static std::shared_ptr<const AccessRules> assemble(const Catalog& catalog, ResolvedRules rules,
                                                                   bool app_manifest = false);

  /// `app_address` is the application's own page address, "quillstreak://localhost"; a page with
  /// the same scheme, host and port is local.
  Decision check(std::string_view command, const Caller& caller, std::string_view app_address) const;

  /// A service's global scope converted into the service's entry type, converted once per type
  /// and cached; null when the service has none. `Entry` provides
  /// `static Entry from_scope(const Scope&)`, which must not call back into these rules.
  template <class Entry>
  [[nodiscard]] std::shared_ptr<const Entry> global_scope_as(std::string_view service) const;
  /// The command scope selected by an admitting entry's scope number, likewise.
  template <class Entry>
  [[nodiscard]] std::shared_ptr<const Entry> command_scope_as(std::uint64_t scope_id) const;

  /// The link opener's test of an address against the "opener" global scope and the command
  /// scopes of the admitting entries. The caller answers a refusal with "Not allowed to open url ".
  [[nodiscard]] bool url_allowed(std::string_view url, std::span<const RuleEntry* const> admitting = {}) const;

  [[nodiscard]] const Catalog& catalog() const noexcept { return catalog_; }
  [[nodiscard]] const CommandMap& allowed() const noexcept { return rules_.allowed; }
  [[nodiscard]] const CommandMap& denied() const noexcept { return rules_.denied; }
  [[nodiscard]] const std::map<std::uint64_t, Scope>& command_scopes() const noexcept { return rules_.command_scopes; }
  [[nodiscard]] const std::map<std::string, Scope, std::less<>>& global_scopes() const noexcept {
    return rules_.global_scopes;
  }
  [[nodiscard]] bool has_app_manifest() const noexcept { return app_manifest_; }

 private:
  using Converter = std::shared_ptr<const void> (*)(const Scope&);
  AccessRules(const Catalog& catalog, ResolvedRules rules, bool app_manifest)
      : catalog_(catalog), rules_(std::move(rules)), app_manifest_(app_manifest) {}

  [[nodiscard]] std::vector<const RuleEntry*> resolve_access(std::string_view command, const Caller& caller,
                                                             bool local) const;
  [[nodiscard]] std::shared_ptr<const void> cached_global(std::string_view service, std::type_index type,
                                                          Converter convert) const;
  [[nodiscard]] std::shared_ptr<const void> cached_command(std::uint64_t id, std::type_index type,
                                                           Converter convert) const;

  template <class Entry>
  static std::shared_ptr<const void> convert_to(const Scope& scope) {
    return std::make_shared<const Entry>(Entry::from_scope(scope));
  }

  const Catalog& catalog_;
  const ResolvedRules rules_;
  const bool app_manifest_;
  mutable std::mutex mutex_;
  mutable std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> global_cache_;
  mutable std::map<std::pair<std::uint64_t, std::type_index>, std::shared_ptr<const void>> command_cache_;
};

template <class Entry>
std::shared_ptr<const Entry> AccessRules::global_scope_as(std::string_view service) const {
  return std::static_pointer_cast<const Entry>(cached_global(service, typeid(Entry), &convert_to<Entry>));
}

template <class Entry>
std::shared_ptr<const Entry> AccessRules::command_scope_as(std::uint64_t scope_id) const {
  return std::static_pointer_cast<const Entry>(cached_command(scope_id, typeid(Entry), &convert_to<Entry>));
}

}  // namespace qs::access
