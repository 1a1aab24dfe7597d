// The resolved access rules: which command keys a window may call, and the scopes that bound
// what the services may touch. Produced once from the catalog by `resolve_grants`.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "access/catalog.h"
#include "access/glob.h"
#include "base/error.h"

namespace qs::access {

struct RuleEntry {
  /// Nothing: the entry admits pages from the application's own address only. A pattern: the
  /// entry admits remote pages whose URL it matches, and no local page.
  std::optional<Glob> remote_url;
  std::vector<Glob> windows;
  std::vector<Glob> webviews;
  std::optional<std::uint64_t> scope_id;  // selects the entry's command scope
};

/// Allow and deny lists of values whose form belongs to the service: {"path": …} for the file
/// service, {"url": …} for the link opener.
struct Scope {
  std::vector<nlohmann::json> allow;
  std::vector<nlohmann::json> deny;
};

/// Keys are "plugin:" + service + "|" + command; std::less<> orders them in byte order and
/// lets a request's name be looked up without copying it.
using CommandMap = std::map<std::string, std::vector<RuleEntry>, std::less<>>;

struct ResolvedRules {
  CommandMap allowed;
  CommandMap denied;
  std::map<std::uint64_t, Scope> command_scopes;
  std::map<std::string, Scope, std::less<>> global_scopes;  // by service name
};

/// Expands every granted identifier until only permissions remain, in grant order: each allowed
/// command adds one entry per context to its key, each denied command likewise to the denied
/// map; a permission's scope values go to its service's global scope when it has no commands,
/// else to a command scope that its entries select. Fails on a grant that names nothing, a set
/// that contains itself, or a pattern that does not parse; permgen checks the compiled
/// description, so the compiled grant never fails.
[[nodiscard]] Result<ResolvedRules> resolve_grants(const Catalog& catalog, std::span<const Grant> grants);

}  // namespace qs::access
