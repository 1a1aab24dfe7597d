/*
 * Looks up permissions, permission sets and service manifests in generated tables by binary
 * search. Each table must be sorted by its key for the search to find an entry.
 */
#include "access/catalog.h"

#include <algorithm>

namespace qs::access {
namespace {

// The generated maps are sorted, so a look-up is a binary search over the identifiers.
template <class Row>
const Row* find_sorted(std::span<const Row> rows, std::string_view identifier) noexcept {
  // Finds the first row not below the identifier. The second test then rejects a near miss, such
  // as "read" when only "read-all" exists.
  const auto it = std::lower_bound(rows.begin(), rows.end(), identifier,
                                   [](const Row& row, std::string_view id) { return row.identifier < id; });
  return it != rows.end() && it->identifier == identifier ? &*it : nullptr;
}

}  // namespace

const Permission* Manifest::find_permission(std::string_view identifier) const noexcept {
  return find_sorted(permissions, identifier);
}

const PermissionSet* Manifest::find_set(std::string_view identifier) const noexcept {
  return find_sorted(sets, identifier);
}

std::string_view Manifest::service_name() const noexcept {
  constexpr std::string_view kBuiltinPrefix = "core:";
  // Strips the built-in prefix, so "core:event" becomes "event"; names without it come back
  // unchanged.
  return name.starts_with(kBuiltinPrefix) ? name.substr(kBuiltinPrefix.size()) : name;
}

const Manifest* Catalog::find(std::string_view name) const noexcept {
  const auto it = std::lower_bound(manifests.begin(), manifests.end(), name,
                                   [](const Manifest& m, std::string_view n) { return m.name < n; });
  return it != manifests.end() && it->name == name ? &*it : nullptr;
}

}  // namespace qs::access
