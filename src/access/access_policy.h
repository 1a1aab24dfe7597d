// The compiled access rules behind the framework's three gates: the request check, the file
// scope (rule patterns over the application's folders plus the grants made while running) and
// the link opener's URL scope.
#pragma once

#include <memory>

#include "access/access_rules.h"
#include "core/app_context.h"

namespace qs::access {

/// The rules compiled into this executable, behind the framework's gates.
[[nodiscard]] Result<std::shared_ptr<const core::AccessPolicy>> make_access_policy();
/// Other rules behind the same gates.
[[nodiscard]] std::shared_ptr<const core::AccessPolicy> make_access_policy(std::shared_ptr<const AccessRules> rules);

}  // namespace qs::access
