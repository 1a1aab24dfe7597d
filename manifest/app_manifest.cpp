#include "manifest/app_manifest.h"

#include "access/access_policy.h"
#include "assets/asset_store.h"

namespace qs::manifest {

extern const std::uint8_t window_icon_rgba[4096];

core::AppConfig app_config() {
  core::AppConfig config;
  config.identity = {"quillstreak", "0.1.3", "com.vorn.quillstreak"};

  core::WindowConfig main;
  main.label = "main";
  main.title = config.identity.product_name;
  main.url = "index.html";
  main.width = 1280.0;
  main.height = 900.0;
  main.create = true;
  config.windows.push_back(main);

  // A custom scheme with a fixed host keeps the page's origin, and with it its local storage,
  // the same on every start.
  config.bridge = {"quillstreak", "quillstreak-ipc", "localhost", "Quill-Invoke-Key"};
  return config;
}

platform::Icon default_window_icon() { return {window_icon_rgba, 32, 32}; }

Result<core::AppContext> build_app_context(const AssetTableDescription& description) {
  core::AppContext context;
  context.config = app_config();
  context.default_window_icon = default_window_icon();
  auto access = access::make_access_policy();
  if (!access) return std::move(access).error();
  context.access = std::move(access).value();
  context.assets = std::make_unique<assets::EmbeddedAssets>(*description.table);
  return context;
}

}  // namespace qs::manifest
