/*
 * Resolves grants into rule maps. Each grant's window and web-view patterns and its contexts
 * become entry templates, and its identifiers are expanded through permission sets into plain
 * permissions. Each permission then copies the templates under a key per command, with its scope
 * stored either as a command scope the copies select or in its service's global scope. Scope ids
 * come from one counter for the whole call, so they stay unique across grants.
 */
#include <string_view>
#include <vector>

#include "access/rules_model.h"
#include "core/command_name.h"

namespace qs::access {
namespace {

// The permissions a grant stands for, with the manifest each one comes from.
struct Granted {
  const Manifest* manifest;
  const Permission* permission;
};

class Expander {
 public:
  explicit Expander(const Catalog& catalog) : catalog_(catalog) {}

  // `home` is the manifest a bare identifier belongs to; null for a grant's own identifiers,
  // which always carry their manifest.
  std::optional<Error> expand(const Manifest* home, std::string_view name, std::vector<Granted>& out) {
    const Manifest* manifest = home;
    std::string_view id = name;
    // The last colon splits the name, since manifest names may hold one themselves:
    // "core:window:allow-x" names manifest "core:window".
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
      manifest = catalog_.find(name.substr(0, colon));
      id = name.substr(colon + 1);
    }
    if (manifest == nullptr) return Error{"\"" + std::string(name) + "\" names no manifest"};
    // "default" picks the manifest's default set; when there is none, a permission called
    // "default" is looked up instead.
    const PermissionSet* set = id == "default" ? manifest->default_set : manifest->find_set(id);
    if (set == nullptr) {
      const Permission* p = manifest->find_permission(id);
      if (p == nullptr) return Error{"\"" + std::string(name) + "\" names nothing"};
      out.push_back({manifest, p});
      return std::nullopt;
    }
    // open_ holds only the sets on the current expansion path, so a cycle is refused, while a set
    // reached twice by separate paths is expanded twice.
    for (const PermissionSet* open : open_)
      if (open == set) return Error{"set \"" + std::string(name) + "\" contains itself"};
    open_.push_back(set);
    // Members are expanded against this set's manifest, so bare member identifiers resolve within
    // it.
    for (const auto member : set->members)
      if (auto error = expand(manifest, member, out)) return error;
    open_.pop_back();
    return std::nullopt;
  }

 private:
  const Catalog& catalog_;
  std::vector<const PermissionSet*> open_;
};

Result<std::vector<Glob>> compile_labels(NameList patterns) {
  std::vector<Glob> out;
  for (const auto p : patterns) {
    auto glob = Glob::compile(p, GlobMode::Text);
    if (!glob) return Error{"label pattern \"" + std::string(p) + "\" does not parse"};
    out.push_back(std::move(*glob));
  }
  return out;
}

// One entry per context the grant names: local pages, and each remote URL pattern.
Result<std::vector<RuleEntry>> entry_templates(const Grant& grant) {
  auto windows = compile_labels(grant.windows);
  if (!windows) return std::move(windows).error();
  auto webviews = compile_labels(grant.webviews);
  if (!webviews) return std::move(webviews).error();
  std::vector<RuleEntry> out;
  // A grant with neither local pages nor remote URLs yields no templates, so its commands later
  // get keys with empty entry lists.
  if (grant.local) out.push_back({std::nullopt, *windows, *webviews, std::nullopt});
  for (const auto url : grant.remote_urls) {
    auto glob = Glob::compile(url, GlobMode::Text);
    if (!glob) return Error{"remote URL pattern \"" + std::string(url) + "\" does not parse"};
    out.push_back({std::move(*glob), *windows, *webviews, std::nullopt});
  }
  return out;
}

std::optional<Error> parse_values(NameList texts, std::vector<nlohmann::json>& out) {
  for (const auto text : texts) {
    // Parsing without exceptions returns a discarded value on bad JSON, which is turned into an
    // error here.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) return Error{"scope value " + std::string(text) + " is not JSON"};
    out.push_back(std::move(value));
  }
  return std::nullopt;
}

void add_commands(CommandMap& map, std::string_view service, NameList commands,
                  const std::vector<RuleEntry>& templates, std::optional<std::uint64_t> scope_id) {
  for (const auto command : commands) {
    // Each template is copied per command and given this permission's scope id, so two permissions
    // granting one command add separate entries under the same key.
    auto& list = map[std::string(core::kServicePrefix).append(service).append("|").append(command)];
    for (RuleEntry entry : templates) {
      entry.scope_id = scope_id;
      list.push_back(std::move(entry));
    }
  }
}

}  // namespace

Result<ResolvedRules> resolve_grants(const Catalog& catalog, std::span<const Grant> grants) {
  ResolvedRules rules;
  std::uint64_t next_scope_id = 1;
  for (const Grant& grant : grants) {
    auto made = entry_templates(grant);
    if (!made) return std::move(made).error();
    const auto& templates = *made;
    std::vector<Granted> granted;
    Expander expander(catalog);
    for (const auto id : grant.permissions) {
      // Grant identifiers must name their manifest; only set members may be bare.
      if (id.find(':') == std::string_view::npos)
        return Error{"grant \"" + std::string(id) + "\" needs the form manifest:identifier"};
      if (auto error = expander.expand(nullptr, id, granted)) return std::move(*error);
    }
    for (const auto& [manifest, p] : granted) {
      const auto service = manifest->service_name();
      // A scope with commands gets a fresh id. A scope without commands is appended to the
      // service's global scope, shared by every such permission. A permission with neither adds
      // nothing.
      const bool has_scope = !p->scope_allow.empty() || !p->scope_deny.empty();
      const bool has_commands = !p->commands_allowed.empty() || !p->commands_denied.empty();
      std::optional<std::uint64_t> scope_id;
      if (has_scope) {
        Scope* target = nullptr;
        if (has_commands) {
          scope_id = next_scope_id++;
          target = &rules.command_scopes[*scope_id];
        } else {
          target = &rules.global_scopes[std::string(service)];
        }
        if (auto error = parse_values(p->scope_allow, target->allow)) return std::move(*error);
        if (auto error = parse_values(p->scope_deny, target->deny)) return std::move(*error);
      }
      add_commands(rules.allowed, service, p->commands_allowed, templates, scope_id);
      add_commands(rules.denied, service, p->commands_denied, templates, scope_id);
    }
  }
  return rules;
}

}  // namespace qs::access
