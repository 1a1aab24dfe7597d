#include "platform/gtk/backend_gtk.h"

#include <glib-unix.h>
#include <signal.h>

#include <algorithm>

namespace qs::platform::gtk {

GtkBackend::GtkBackend(const BackendOptions& options) : dialogs_(make_gtk_dialogs()) {
  const std::string data_dir = options.web_data_dir.string();
  const std::string cache_dir = options.web_cache_dir.string();
  data_manager_ = adopt_ref(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.c_str(),
                   "base-cache-directory", cache_dir.c_str(), nullptr)));
  context_ = adopt_ref(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
  content_manager_ = adopt_ref(webkit_user_content_manager_new());
  webkit_web_context_set_automation_allowed(context_.get(), options.automation);
}

GtkBackend::~GtkBackend() {
  for (auto& w : windows_)
    if (!w->destroyed()) gtk_widget_destroy(GTK_WIDGET(w->native()));
}

void GtkBackend::register_scheme(MainThread, const std::string& scheme, SchemeOptions options,
                                 SchemeHandler handler) {
  auto& entry = schemes_.emplace_back(Scheme{this, std::move(handler)});
  webkit_web_context_register_uri_scheme(context_.get(), scheme.c_str(), &GtkBackend::on_scheme_request, &entry,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_.get());
  if (options.secure) webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  if (options.cors_enabled) webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void GtkBackend::add_user_script(MainThread, std::string source, const std::string& page_origin) {
  const std::string pattern = page_origin + "/*";
  const char* allow[] = {pattern.c_str(), nullptr};
  // Workaround: WebKitGTK (2.50 here) matches a user script's address pattern without the port,
  // so "quillstreak://localhost/*" also admits quillstreak://localhost:8080/, an origin of its
  // own. The script therefore looks at its page's origin itself before it does anything; the
  // page's scripts have not run yet, and `location` is not theirs to redefine. The guard can go
  // when the engine's patterns compare ports.
  std::string quoted;
  for (const char c : page_origin) {
    if (c == '\\' || c == '\'') quoted += '\\';
    quoted += c;
  }
  const std::string guarded = "if (window.location.origin === '" + quoted + "') {\n" + source + "\n}\n";
  WebKitUserScript* script =
      webkit_user_script_new(guarded.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(content_manager_.get(), script);
  webkit_user_script_unref(script);
}

Window& GtkBackend::create_window(MainThread, const WindowSpec& spec) {
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                            "user-content-manager", content_manager_.get(), nullptr));
  auto& window = windows_.emplace_back(std::make_unique<GtkWindowImpl>(*this, spec, view));
  webkit_web_view_load_uri(view, spec.start_url.c_str());
  return *window;
}

GtkWebViewImpl* GtkBackend::find_view(WebKitWebView* view) const {
  for (const auto& w : windows_) {
    if (w->destroyed()) continue;
    auto& impl = static_cast<GtkWebViewImpl&>(w->web_view());
    if (impl.native() == view) return &impl;
  }
  return nullptr;
}

bool GtkBackend::close_requested(GtkWindowImpl& window) {
  return !close_handler_ || close_handler_(MainThread::adopt(), window);
}

void GtkBackend::window_destroyed(GtkWindowImpl&) {
  const auto remaining = static_cast<std::size_t>(
      std::count_if(windows_.begin(), windows_.end(), [](const auto& w) { return !w->destroyed(); }));
  if (closed_handler_) closed_handler_(MainThread::adopt(), remaining);
}

void GtkBackend::files_dropped(GtkWindowImpl& window, std::vector<std::filesystem::path> paths) {
  if (drop_handler_) drop_handler_(MainThread::adopt(), window, std::move(paths));
}

void GtkBackend::run(MainThread) {
  // While the loop runs, the signals a session or a terminal sends to end a program become a
  // request to end on the loop, so that the window closes as by its close button. (A test
  // harness that only pumps the loop keeps the signals' defaults.)
  std::vector<guint> sources;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    sources.push_back(g_unix_signal_add(
        signal,
        [](gpointer self) -> gboolean {
          auto& backend = *static_cast<GtkBackend*>(self);
          if (backend.end_handler_) backend.end_handler_(MainThread::adopt());
          return G_SOURCE_CONTINUE;
        },
        this));
  running_ = true;
  gtk_main();
  running_ = false;
  for (const guint source : sources) g_source_remove(source);
}

void GtkBackend::quit(MainThread) {
  if (running_) gtk_main_quit();
}

bool GtkBackend::iterate(MainThread, bool may_block) { return gtk_main_iteration_do(may_block) == FALSE; }

std::optional<Error> GtkBackend::open_uri(MainThread, const std::string& uri) {
  GError* raw = nullptr;
  // The shader-cache switch is for the page's processes, not for whatever handles the address.
  auto launch = adopt_ref(g_app_launch_context_new());
  if (shader_cache_disabled_here()) g_app_launch_context_unsetenv(launch.get(), "MESA_SHADER_CACHE_DISABLE");
  if (g_app_info_launch_default_for_uri(uri.c_str(), launch.get(), &raw)) return std::nullopt;
  gerror_ptr error(raw);
  return Error{error ? error->message : "cannot open address"};
}

}  // namespace qs::platform::gtk

namespace qs::platform {

void post_to_main(std::function<void(MainThread)> task) {
  // The default main context is the one loop of the process, with or without a backend.
  auto* boxed = new std::function<void(MainThread)>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void(MainThread)>*>(data))(MainThread::adopt());
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void(MainThread)>*>(data); });
}

void post_to_main_after(std::chrono::milliseconds delay, std::function<void(MainThread)> task) {
  auto* boxed = new std::function<void(MainThread)>(std::move(task));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void(MainThread)>*>(data))(MainThread::adopt());
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void(MainThread)>*>(data); });
}

Result<std::unique_ptr<Backend>> make_backend(const BackendOptions& options) {
  (void)MainThread::adopt();
  // Before anything starts a process: the page's processes take this environment.
  gtk::keep_shader_cache_off_full_disks();
  if (!gtk_init_check(nullptr, nullptr)) return Error{"cannot open a display"};
  return std::unique_ptr<Backend>(std::make_unique<gtk::GtkBackend>(options));
}

}  // namespace qs::platform
