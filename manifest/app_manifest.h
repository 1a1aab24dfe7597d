// Everything that describes the application, compiled into the program: identity, the window,
// the window icon, and the context built from them. (The installer's bundle settings and the
// development server belong to build set-ups this repository does not have.)
#pragma once

#include "assets/asset_table.h"
#include "core/app_context.h"

namespace qs::manifest {

[[nodiscard]] core::AppConfig app_config();
[[nodiscard]] platform::Icon default_window_icon();

/// What start-up hands to the context thread: the embedded asset table with its index, its
/// script-hash list and its (empty) per-page hashes.
struct AssetTableDescription {
  const assets::AssetTable* table = nullptr;
};

/// Builds the application context. Reads nothing from disk; fails only by running out of memory
/// (it throws std::bad_alloc then) or when the compiled rules do not resolve, which permgen
/// rules out at build time.
[[nodiscard]] Result<core::AppContext> build_app_context(const AssetTableDescription& description);

}  // namespace qs::manifest
