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

struct WindowConfig {
  std::string label;
  std::string title;
  std::string url;  // an application page, served from the asset store
  double width = 800.0;
  double height = 600.0;
  bool create = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool drag_drop = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool content_protected = false;
  bool skip_taskbar = false;
  bool hidden_title = false;
  bool incognito = false;
  bool zoom_hotkeys = false;
  bool browser_extensions = false;
  bool javascript = true;
  bool use_https_scheme = false;
};

enum class WebViewInstallMode { DownloadBootstrapperSilent, FixedRuntime };

struct AppConfig {
  Identity identity;
  std::vector<WindowConfig> windows;
  std::optional<std::string> csp;      // none: no policy is added to served pages
  std::optional<std::string> dev_csp;  // none
  std::string dev_url;                 // development builds only
  std::string frontend_dist;           // where the page was compiled from
  std::vector<std::string> bundle_icons;
  WebViewInstallMode webview_install_mode = WebViewInstallMode::DownloadBootstrapperSilent;
  std::string fixed_runtime_path;
};

struct PackageInfo {
  std::string name;
  struct Version {
    unsigned major = 0, minor = 0, patch = 0;
  } version;
  std::string authors;
  std::string description;
  std::string program_name;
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
  PackageInfo package;
  std::optional<platform::Icon> app_icon;
  platform::Icon default_window_icon;
  std::shared_ptr<const AccessPolicy> access;
  std::unique_ptr<Assets> assets;
};

}  // namespace qs::core
