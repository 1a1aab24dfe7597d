/*
 * Decides whether a page request may run, and serves the scopes that admitted requests use later.
 * check first decides whether the caller is the application's own origin, then picks the matching
 * entries under the lock. It refuses when the command names a service, or the rules come from an
 * app manifest, and nothing matched; the channel-data command is never refused. Converted scopes
 * are cached by key and entry type, so each conversion runs once. url_allowed merges the global
 * "opener" scope with the command scopes of the admitting entries.
 */
#include "access/access_rules.h"

#include <algorithm>

#include "access/origin.h"
#include "core/command_name.h"
#include "access/url_scope.h"

namespace qs::access {
namespace {

bool any_matches(const std::vector<Glob>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(), [&](const Glob& g) { return g.matches(label); });
}

// An entry without a remote URL applies only to local pages. An entry with one applies only to
// non-local pages whose address matches it, so no entry serves both.
bool context_matches(const RuleEntry& entry, bool local, std::string_view page_url) {
  if (!entry.remote_url) return local;
  return !local && entry.remote_url->matches(page_url);
}

}  // namespace

Result<std::shared_ptr<const AccessRules>> AccessRules::build() {
  const Catalog& catalog = compiled_catalog();
  auto resolved = resolve_grants(catalog, compiled_grants());
  if (!resolved) return std::move(resolved).error();
  return assemble(catalog, std::move(resolved).value());
}

std::shared_ptr<const AccessRules> AccessRules::assemble(const Catalog& catalog, ResolvedRules rules,
                                                         bool app_manifest) {
  return std::shared_ptr<const AccessRules>(new AccessRules(catalog, std::move(rules), app_manifest));
}

std::vector<const RuleEntry*> AccessRules::resolve_access(std::string_view command, const Caller& caller,
                                                          bool local) const {
  std::vector<const RuleEntry*> kept;
  // A command listed as denied yields no entries even when it is also allowed, so denial wins.
  if (rules_.denied.contains(command)) return kept;
  const auto it = rules_.allowed.find(command);
  if (it == rules_.allowed.end()) return kept;
  for (const RuleEntry& entry : it->second) {
    if (!context_matches(entry, local, caller.origin)) continue;
    // Either a matching webview label or a matching window label is enough to keep the entry.
    if (any_matches(entry.webviews, caller.web_view_label) || any_matches(entry.windows, caller.window_label))
      kept.push_back(&entry);
  }
  return kept;
}

Decision AccessRules::check(std::string_view command, const Caller& caller, std::string_view app_address) const {
  const bool local = same_origin(caller.origin, app_address);
  Decision decision;
  {
    std::lock_guard lock(mutex_);
    decision.entries = resolve_access(command, caller, local);
  }
  const bool names_service = core::parse_command_name(command).names_service;
  // For example, "plugin:fs|mkdir" from a window no entry lists gets the refusal. A command whose
  // parsed name reports no service passes with empty entries, unless these are app-manifest rules.
  if ((names_service || app_manifest_) && command != kChannelDataCommand && decision.entries.empty()) {
    decision.refusal = Error{"Command " + std::string(command) + " not allowed by ACL"};
  }
  return decision;
}

std::shared_ptr<const void> AccessRules::cached_global(std::string_view service, std::type_index type,
                                                       Converter convert) const {
  std::lock_guard lock(mutex_);
  const auto scope = rules_.global_scopes.find(service);
  if (scope == rules_.global_scopes.end()) return nullptr;
  // operator[] inserts an empty slot on first use. The conversion then fills it while the lock is
  // still held, which is why from_scope must not call back into these rules.
  auto& slot = global_cache_[{std::string(service), type}];
  if (!slot) slot = convert(scope->second);
  return slot;
}

std::shared_ptr<const void> AccessRules::cached_command(std::uint64_t id, std::type_index type,
                                                        Converter convert) const {
  std::lock_guard lock(mutex_);
  const auto scope = rules_.command_scopes.find(id);
  if (scope == rules_.command_scopes.end()) return nullptr;
  auto& slot = command_cache_[{id, type}];
  if (!slot) slot = convert(scope->second);
  return slot;
}

bool AccessRules::url_allowed(std::string_view url, std::span<const RuleEntry* const> admitting) const {
  // The global scope can be null when the "opener" service has none, so the loop below skips null
  // scopes.
  std::vector<std::shared_ptr<const UrlScope>> scopes{global_scope_as<UrlScope>("opener")};
  for (const RuleEntry* entry : admitting)
    if (entry->scope_id) scopes.push_back(command_scope_as<UrlScope>(*entry->scope_id));
  bool allowed = false;
  for (const auto& scope : scopes) {
    if (!scope) continue;
    // A forbid in any scope ends the test at once, even after an earlier scope allowed the
    // address. For example, a global allow of every https address is overridden by a command scope
    // that forbids one host.
    if (scope->forbids(url)) return false;
    allowed = allowed || scope->allows(url);
  }
  return allowed;
}

}  // namespace qs::access
