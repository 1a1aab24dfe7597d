// The permission catalog: the vocabulary in which access to the host's services is granted.
// The tables are generated at build time (tools/permgen) from manifest/permissions and are
// constant for the life of the process; every span below points into static storage.
#pragma once

#include <span>
#include <string_view>

namespace qs::access {

using NameList = std::span<const std::string_view>;

struct Permission {
  std::string_view identifier;
  NameList commands_allowed;
  NameList commands_denied;
  /// Scope values as compact JSON texts; an empty list stands for "no scope".
  NameList scope_allow;
  NameList scope_deny;
};

struct PermissionSet {
  std::string_view identifier;
  std::string_view description;
  /// Bare identifiers of the same manifest, or "manifest:identifier" for another one.
  NameList members;
};

struct Manifest {
  std::string_view name;
  const PermissionSet* default_set;          // null when the manifest has none
  std::span<const Permission> permissions;   // ordered by identifier, byte order
  std::span<const PermissionSet> sets;       // ordered by identifier, byte order
  std::string_view global_scope_schema;      // JSON text; empty when absent

  [[nodiscard]] const Permission* find_permission(std::string_view identifier) const noexcept;
  [[nodiscard]] const PermissionSet* find_set(std::string_view identifier) const noexcept;
  /// Commands of a manifest whose name starts "core:" belong to the built-in service named by
  /// the rest ("core:window" -> "window"); the others are services of their own name.
  [[nodiscard]] std::string_view service_name() const noexcept;
};

struct Catalog {
  std::span<const Manifest> manifests;  // ordered by name, byte order

  [[nodiscard]] const Manifest* find(std::string_view name) const noexcept;
};

/// Who a grant is for and what it grants.
struct Grant {
  NameList windows;      // window label patterns
  NameList webviews;     // web-view label patterns
  bool local;            // pages served from the application's own address
  NameList remote_urls;  // URL patterns of remote pages; one rule entry each
  NameList permissions;  // "manifest:identifier" or "manifest:default", in grant order
};

/// The catalog compiled into this executable.
[[nodiscard]] const Catalog& compiled_catalog() noexcept;
/// The grants compiled into this executable: one, for the window `main`.
[[nodiscard]] std::span<const Grant> compiled_grants() noexcept;

}  // namespace qs::access
