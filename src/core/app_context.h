// The compiled application context: everything that describes the application, built once on
// the context thread and handed to the application manager.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/folders.h"
#include "core/gates.h"
#include "platform/platform.h"

namespace qs::core {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

/// What the host does with a window. Settings that this build leaves at the platform's own
/// behaviour (position, full screen, shadows, zoom keys: WebKitGTK has none) have no member; the
/// page is served with no content-security policy, so there is none to configure either.
struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // an application page, served from the asset store
  double width = 800.0;
  double height = 600.0;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool resizable = true;
  bool closable = true;
  bool decorations = true;
};

/// The application's private origin and its bridge: pages are served from
/// `<page_scheme>://<origin_host>/`, requests go to `<request_scheme>://<origin_host>/<command>`
/// and carry the per-start key in the header named `key_header`.
struct BridgeConfig {
  std::string page_scheme;
  std::string request_scheme;
  std::string origin_host;
  std::string key_header;

  /// "<page_scheme>://<origin_host>", the address the access rules call local.
  [[nodiscard]] std::string page_origin() const { return page_scheme + "://" + origin_host; }
  [[nodiscard]] std::string request_endpoint() const { return request_scheme + "://" + origin_host + "/"; }
};

struct AppConfig {
  Identity identity;
  std::vector<WindowConfig> windows;
  BridgeConfig bridge;
};

/// Builds the gates that check page requests against the compiled access rules.
class AccessPolicy {
 public:
  virtual ~AccessPolicy() = default;
  [[nodiscard]] virtual std::unique_ptr<RequestGate> request_gate(std::string app_origin) const = 0;
  [[nodiscard]] virtual std::unique_ptr<FileScopeGate> file_scope(const AppFolders& folders) const = 0;
  [[nodiscard]] virtual std::unique_ptr<UrlGate> url_scope() const = 0;
};

struct AppContext {
  AppConfig config;
  platform::Icon default_window_icon;
  std::shared_ptr<const AccessPolicy> access;
  std::unique_ptr<Assets> assets;
};

}  // namespace qs::core
