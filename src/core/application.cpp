/*
 * Builds and runs the application manager. Builder draws the per-start key and collects services,
 * and Application::build consumes it. build checks the folders, assets and access rules, then
 * makes the backend on the calling thread. It then derives the request gate and the file and URL
 * scopes, initialises the services and wires the router, both schemes, the user scripts and the
 * window callbacks. setup must follow build to create the windows, and run must follow setup to
 * run the loop. The callbacks reach the manager through a raw pointer, so the manager's members
 * back them for as long as the backend lives.
 */
#include "core/application.h"

#include <cstdio>

#include "assets/page_protocol.h"
#include "bridge/ipc_router.h"
#include "core/app_service.h"

namespace qs::core {

Builder::Builder() {
  // Sixteen random bytes become a 32-character lowercase hex key.
  std::uint8_t key[16];
  // With no random source the process ends instead of running with an unfilled key.
  if (!platform::system_random(key)) {
    std::fputs("quillstreak: the system's random source failed\n", stderr);
    std::abort();
  }
  static const char* hex = "0123456789abcdef";
  for (const std::uint8_t b : key) {
    // High nibble first, then low nibble. For example, byte 167 gives 167>>4 = 10 ('a') and 167&15
    // = 7 ('7'), so "a7".
    key_ += hex[b >> 4];
    key_ += hex[b & 15];
  }
}

std::optional<Error> Builder::add_service(std::unique_ptr<Service> service) {
  const std::string_view name = service->name();
  // Only the reserved names are refused here. A duplicate name is accepted, but build's map
  // emplace keeps the first service registered under it.
  if (name == "core" || name == kFrameworkName)
    return Error{"a service may not be named \"" + std::string(name) + "\": the name is reserved"};
  services_.push_back(std::move(service));
  return std::nullopt;
}

Application::Application(Builder builder, AppContext context, HostOptions options)
    : builder_(std::move(builder)),
      context_(std::move(context)),
      options_(options),
      folders_(context_.config.identity.identifier) {}

// Pending worker jobs finish first. The router, which holds raw service pointers and a reference
// to the request gate, is then released before those members are destroyed.
Application::~Application() {
  workers_.drain_and_stop();
  router_.reset();
}

Result<std::unique_ptr<Application>> Application::build(Builder builder, AppContext context, HostOptions options) {
  // The constructor is private, so plain new is used instead of make_unique.
  std::unique_ptr<Application> app(new Application(std::move(builder), std::move(context), options));
  auto web_data = app->folders_.web_view_data();
  auto web_cache = app->folders_.web_view_cache();
  // These checks run before any backend is made, so a failure leaves no runtime behind.
  if (!web_data || !web_cache) return Error{"the user's data folders cannot be determined"};
  if (!app->context_.assets) return Error{"the application context carries no assets"};
  if (!app->context_.access) return Error{"the application context carries no access rules"};

  // The windowing and web-view runtime lives on the calling thread, which is the main thread.
  auto made = platform::make_backend({*web_data, *web_cache, options.automation});
  if (!made) return std::move(made).error();
  app->backend_ = std::move(made).value();
  const auto main = platform::MainThread::adopt();

  // Shared state the services use: the request gate and the two scopes.
  const BridgeConfig& bridge = app->context_.config.bridge;
  app->request_gate_ = app->context_.access->request_gate(bridge.page_origin());
  app->file_scope_ = app->context_.access->file_scope(app->folders_);
  // The web view keeps its own data (local storage, caches) below the application's folders,
  // where the rules admit everything; none of it is the page's to read or write.
  app->file_scope_->forbid_directory(web_data->lexically_normal());
  app->file_scope_->forbid_directory(web_cache->lexically_normal());
  // Forbidding a "folder" forbids its own path and all below it: here the one file.
  if (auto lock = instance_lock_file(app->folders_)) app->file_scope_->forbid_directory(lock->lexically_normal());
  app->url_scope_ = app->context_.access->url_scope();
  // A host-supplied dialog provider replaces the backend's native one.
  platform::DialogProvider& dialogs = options.dialogs ? *options.dialogs : app->backend_->native_dialogs();
  app->service_context_ = std::make_unique<ServiceContext>(
      ServiceContext{*app->backend_, app->workers_, app->folders_, *app->file_scope_, *app->url_scope_, dialogs});

  // The framework's own service comes before the application's.
  app->core_services_.push_back(std::make_unique<AppService>(app->context_.config.identity));
  std::map<std::string, Service*, std::less<>> services;
  // Core services go in first, so a service later added under "app" loses the emplace and the
  // framework's service stays.
  for (auto& service : app->core_services_) services.emplace(std::string(service->name()), service.get());
  for (auto& service : app->builder_.services_) {
    // Services are initialised in the order they were added, before the router exists.
    service->initialise(main, *app->service_context_);
    services.emplace(std::string(service->name()), service.get());
  }
  app->router_ = std::make_unique<bridge::IpcRouter>(bridge.key_header, app->builder_.key_,
                                                     *app->request_gate_, std::move(services),
                                                     app->builder_.dispatcher_);

  // The lambdas capture this raw pointer. Moving the unique_ptr out to the caller does not move
  // the object, so the pointer stays valid.
  Application* self = app.get();
  app->backend_->register_scheme(main, bridge.page_scheme, {true, false},
                                 [self](platform::MainThread m, std::shared_ptr<platform::SchemeRequest> request) {
                                   const auto page = assets::serve_page(*self->context_.assets,
                                                                        assets::url_path(request->uri()));
                                   platform::SchemeResponse response;
                                   response.status = page.status;
                                   response.content_type = page.content_type;
                                   response.body = page.body;
                                   request->respond(m, std::move(response));
                                 });
  app->backend_->register_scheme(main, bridge.request_scheme, {true, true},
                                 [self](platform::MainThread m, std::shared_ptr<platform::SchemeRequest> request) {
                                   self->router_->handle(m, std::move(request));
                                 });
  // Only the application's own pages get the key; any other page the window might show does not.
  const std::string origin = bridge.page_origin();
  // The key goes only to scripts on the application's origin.
  app->backend_->add_user_script(main, bridge::bridge_script(bridge, app->builder_.key_), origin);
  for (auto& service : app->builder_.services_)
    if (auto script = service->page_script()) app->backend_->add_user_script(main, std::string(*script), origin);

  app->backend_->on_drop(main, [self](platform::MainThread m, platform::Window&, std::vector<std::filesystem::path> paths) {
    // Only the builder's services hear of dropped files, and each gets the same list. The core
    // services do not.
    for (auto& service : self->builder_.services_) service->files_dropped(m, paths);
  });
  app->closer_ = std::make_unique<WindowCloser>(origin);
  app->backend_->on_close_requested(main, [self](platform::MainThread m, platform::Window& window) {
    return self->closer_->close_requested(m, window);
  });
  app->backend_->on_window_closed(main, [self](platform::MainThread m, std::size_t remaining) {
    // The event loop ends when the last window closes.
    if (remaining == 0) self->backend_->quit(m);
  });
  app->backend_->on_end_requested(main, [self](platform::MainThread m) { self->end_requested(m); });
  if (options.instance)
    options.instance->on_activated(main, [self](platform::MainThread m) {
      // Only windows still open are brought forward.
      for (const auto& [label, window] : self->windows_)
        if (window->is_open()) window->present(m);
    });
  return app;
}

std::optional<Error> Application::setup(platform::MainThread main) {
  for (const auto& config : context_.config.windows) {
    // A window with create off is skipped. A later config with the same label overwrites the
    // earlier entry in windows_.
    if (!config.create) continue;
    platform::WindowSpec spec;
    spec.label = config.label;
    spec.title = config.title;
    spec.width = config.width;
    spec.height = config.height;
    spec.resizable = config.resizable;
    spec.closable = config.closable;
    spec.decorated = config.decorations;
    spec.visible = config.visible;
    spec.focused = config.focus;
    spec.icon = context_.default_window_icon;
    spec.page_origin = context_.config.bridge.page_origin();
    spec.start_url = spec.page_origin + "/" + config.url;
    windows_[config.label] = &backend_->create_window(main, spec);
  }
  // The assets are set up only after every window has been created.
  context_.assets->setup();
  return std::nullopt;
}

void Application::run(platform::MainThread main) { backend_->run(main); }

void Application::end_requested(platform::MainThread main) {
  bool any_open = false;
  for (const auto& [label, window] : windows_) {
    if (!window->is_open()) continue;
    any_open = true;
    window->close(main);
  }
  // With no window open, no close event will arrive to trigger the quit in on_window_closed, so
  // the loop is ended here.
  if (!any_open) backend_->quit(main);
}

std::optional<std::filesystem::path> instance_lock_file(const AppFolders& folders) {
  // AppData is code 14, which resolves to the data folder plus the identifier, so the lock is at
  // "<data>/<identifier>/instance.lock".
  auto data = folders.base(BaseDirectory::AppData);
  if (!data) return std::nullopt;
  return *data / "instance.lock";
}

platform::Window* Application::window(const std::string& label) const {
  const auto it = windows_.find(label);
  // An unknown label, or one whose window was not created, gives nullptr.
  return it == windows_.end() ? nullptr : it->second;
}

}  // namespace qs::core
