// The application builder and the application manager of the framework.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_context.h"
#include "core/request.h"
#include "core/service.h"
#include "core/window_close.h"
#include "core/worker_pool.h"
#include "platform/platform.h"

namespace qs::bridge {
class IpcRouter;
}

namespace qs::core {

/// Handles a request for an application command (one that names no service). Returns true when
/// it took the request (and has answered or will answer it), false when the name is not its own.
using AppCommandDispatcher = std::function<bool(platform::MainThread, Request&)>;

/// The framework's own name; a service may not take it, nor "core".
inline constexpr std::string_view kFrameworkName = "hostkit";

class Builder {
 public:
  /// Draws the per-start key from the system's random source.
  Builder();

  /// Fails when the service's name is reserved.
  [[nodiscard]] std::optional<Error> add_service(std::unique_ptr<Service> service);
  void set_dispatcher(AppCommandDispatcher dispatcher) { dispatcher_ = std::move(dispatcher); }
  [[nodiscard]] const std::string& invoke_key() const { return key_; }

 private:
  friend class Application;
  std::string key_;
  std::vector<std::unique_ptr<Service>> services_;
  AppCommandDispatcher dispatcher_;
};

/// What a host program may change about how the application is built; the product uses the
/// defaults. Test programs answer the save dialog themselves and may allow automation.
struct HostOptions {
  platform::DialogProvider* dialogs = nullptr;
  bool automation = false;
  /// This start's claim to be the running instance: a later start on the same data folder then
  /// brings its window to the front. Test programs run without one.
  platform::Instance* instance = nullptr;
};

/// The file that marks the running instance of a data folder (platform::claim_instance), in the
/// application's data folder; nothing when the user's folders cannot be determined. No file
/// command may touch it: a page that replaced it would let a second instance in.
[[nodiscard]] std::optional<std::filesystem::path> instance_lock_file(const AppFolders& folders);

class Application {
 public:
  /// Step "build the application": manager, web-view runtime, services.
  [[nodiscard]] static Result<std::unique_ptr<Application>> build(Builder builder, AppContext context,
                                                                  HostOptions options = {});
  ~Application();

  /// Creates every configured window whose create flag is set and runs the set-up steps.
  [[nodiscard]] std::optional<Error> setup(platform::MainThread);
  /// Runs the event loop until the last window has closed.
  void run(platform::MainThread);
  /// What the termination signals do: every open window closes as by its close button (a second
  /// request ends a window's wait at once); with no window open, the event loop ends.
  void end_requested(platform::MainThread);

  [[nodiscard]] platform::Backend& backend() { return *backend_; }
  [[nodiscard]] platform::Window* window(const std::string& label) const;
  [[nodiscard]] const AppContext& context() const { return context_; }
  [[nodiscard]] WorkerPool& workers() { return workers_; }
  [[nodiscard]] FileScopeGate& file_scope() { return *file_scope_; }

 private:
  Application(Builder builder, AppContext context, HostOptions options);

  Builder builder_;
  AppContext context_;
  HostOptions options_;
  AppFolders folders_;
  std::unique_ptr<platform::Backend> backend_;
  WorkerPool workers_;
  std::unique_ptr<RequestGate> request_gate_;
  std::unique_ptr<FileScopeGate> file_scope_;
  std::unique_ptr<UrlGate> url_scope_;
  std::unique_ptr<ServiceContext> service_context_;
  std::vector<std::unique_ptr<Service>> core_services_;
  std::unique_ptr<bridge::IpcRouter> router_;
  std::unique_ptr<WindowCloser> closer_;
  std::map<std::string, platform::Window*> windows_;
};

}  // namespace qs::core
