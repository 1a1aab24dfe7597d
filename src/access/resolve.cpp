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
  void expand(const Manifest* home, std::string_view name, std::vector<Granted>& out) {
    const Manifest* manifest = home;
    std::string_view id = name;
    if (const auto colon = name.rfind(':'); colon != std::string_view::npos) {
      manifest = catalog_.find(name.substr(0, colon));
      id = name.substr(colon + 1);
    }
    if (manifest == nullptr) throw RulesError("\"" + std::string(name) + "\" names no manifest");
    const PermissionSet* set = id == "default" ? manifest->default_set : manifest->find_set(id);
    if (set == nullptr) {
      const Permission* p = manifest->find_permission(id);
      if (p == nullptr) throw RulesError("\"" + std::string(name) + "\" names nothing");
      out.push_back({manifest, p});
      return;
    }
    for (const PermissionSet* open : open_)
      if (open == set) throw RulesError("set \"" + std::string(name) + "\" contains itself");
    open_.push_back(set);
    for (const auto member : set->members) expand(manifest, member, out);
    open_.pop_back();
  }

 private:
  const Catalog& catalog_;
  std::vector<const PermissionSet*> open_;
};

std::vector<Glob> compile_labels(NameList patterns) {
  std::vector<Glob> out;
  for (const auto p : patterns) {
    auto glob = Glob::compile(p, GlobMode::text);
    if (!glob) throw RulesError("label pattern \"" + std::string(p) + "\" does not parse");
    out.push_back(std::move(*glob));
  }
  return out;
}

// One entry per context the grant names: local pages, and each remote URL pattern.
std::vector<RuleEntry> entry_templates(const Grant& grant) {
  const auto windows = compile_labels(grant.windows);
  const auto webviews = compile_labels(grant.webviews);
  std::vector<RuleEntry> out;
  if (grant.local) out.push_back({std::nullopt, windows, webviews, std::nullopt});
  for (const auto url : grant.remote_urls) {
    auto glob = Glob::compile(url, GlobMode::text);
    if (!glob) throw RulesError("remote URL pattern \"" + std::string(url) + "\" does not parse");
    out.push_back({std::move(*glob), windows, webviews, std::nullopt});
  }
  return out;
}

std::vector<nlohmann::json> parse_values(NameList texts) {
  std::vector<nlohmann::json> out;
  for (const auto text : texts) {
    try {
      out.push_back(nlohmann::json::parse(text));
    } catch (const nlohmann::json::exception&) {
      throw RulesError("scope value " + std::string(text) + " is not JSON");
    }
  }
  return out;
}

void add_commands(CommandMap& map, std::string_view service, NameList commands,
                  const std::vector<RuleEntry>& templates, std::optional<std::uint64_t> scope_id) {
  for (const auto command : commands) {
    auto& list = map[std::string(core::kServicePrefix).append(service).append("|").append(command)];
    for (RuleEntry entry : templates) {
      entry.scope_id = scope_id;
      list.push_back(std::move(entry));
    }
  }
}

}  // namespace

ResolvedRules resolve_grants(const Catalog& catalog, std::span<const Grant> grants) {
  ResolvedRules rules;
  std::uint64_t next_scope_id = 1;
  for (const Grant& grant : grants) {
    const auto templates = entry_templates(grant);
    std::vector<Granted> granted;
    Expander expander(catalog);
    for (const auto id : grant.permissions) {
      if (id.find(':') == std::string_view::npos)
        throw RulesError("grant \"" + std::string(id) + "\" needs the form manifest:identifier");
      expander.expand(nullptr, id, granted);
    }
    for (const auto& [manifest, p] : granted) {
      const auto service = manifest->service_name();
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
        for (auto& v : parse_values(p->scope_allow)) target->allow.push_back(std::move(v));
        for (auto& v : parse_values(p->scope_deny)) target->deny.push_back(std::move(v));
      }
      add_commands(rules.allowed, service, p->commands_allowed, templates, scope_id);
      add_commands(rules.denied, service, p->commands_denied, templates, scope_id);
    }
  }
  return rules;
}

}  // namespace qs::access
