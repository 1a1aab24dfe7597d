// The GTK 3 + WebKitGTK 4.1 backend. Only files in this folder include GTK or WebKit headers.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <list>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/gobject_ptr.h"
#include "platform/platform.h"

namespace qs::platform::gtk {

class GtkBackend;
class GtkWindowImpl;

class GtkWebViewImpl final : public WebView {
 public:
  GtkWebViewImpl(GtkWindowImpl& window, WebKitWebView* view, std::string label)
      : window_(window), view_(view), label_(std::move(label)) {}
  const std::string& label() const override { return label_; }
  std::string uri(MainThread) const override;
  Window& window() const override;
  bool loading(MainThread) const override { return webkit_web_view_is_loading(view_); }
  void call_async_function(MainThread, std::string body, ScriptResult done) override;
  WebKitWebView* native() const { return view_; }

 private:
  GtkWindowImpl& window_;
  WebKitWebView* view_;  // owned by the window's widget tree
  std::string label_;
};

/// Loads the page again after its process died: at once the first time, after a growing pause
/// when it dies again soon after, and after a few deaths in a row not at all, showing a message.
class PageRevival {
 public:
  explicit PageRevival(WebKitWebView* view);
  ~PageRevival();  // before the view goes: cancels a pending reload
  PageRevival(const PageRevival&) = delete;
  PageRevival& operator=(const PageRevival&) = delete;

 private:
  static void on_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  void reload();

  WebKitWebView* view_;
  gint64 loaded_at_;  // monotonic microseconds
  int deaths_in_a_row_ = 0;
  guint timer_ = 0;
  bool gave_up_ = false;
};

class GtkWindowImpl final : public Window {
 public:
  GtkWindowImpl(GtkBackend& backend, const WindowSpec& spec, WebKitWebView* view);
  ~GtkWindowImpl() override;
  const std::string& label() const override { return label_; }
  WebView& web_view() const override { return *web_view_; }
  bool set_frame_color(MainThread, std::uint32_t colorref) override;
  void close(MainThread) override;
  void destroy(MainThread) override;
  void present(MainThread) override;
  bool is_open() const override { return window_ != nullptr; }

  GtkWindow* native() const { return window_; }
  bool destroyed() const { return window_ == nullptr; }

 private:
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint,
                                    guint, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);

  GtkBackend& backend_;
  std::string label_;
  std::string page_origin_;
  GtkWindow* window_ = nullptr;  // owned by GTK's list of toplevels until destroyed
  GtkWidget* header_ = nullptr;
  gobject_ptr<GtkCssProvider> frame_css_;  // on the screen, scoped to frame_class_
  std::string frame_class_;
  std::unique_ptr<GtkWebViewImpl> web_view_;
  std::unique_ptr<PageRevival> revival_;
  gobject_ptr<GdkPixbuf> icon_;
};

class GtkBackend final : public Backend {
 public:
  explicit GtkBackend(const BackendOptions& options);
  ~GtkBackend() override;

  void register_scheme(MainThread, const std::string& scheme, SchemeOptions, SchemeHandler) override;
  void add_user_script(MainThread, std::string source, const std::string& page_origin) override;
  Window& create_window(MainThread, const WindowSpec& spec) override;
  void on_drop(MainThread, DropHandler handler) override { drop_handler_ = std::move(handler); }
  void on_close_requested(MainThread, std::function<bool(MainThread, Window&)> handler) override {
    close_handler_ = std::move(handler);
  }
  void on_window_closed(MainThread, std::function<void(MainThread, std::size_t)> handler) override {
    closed_handler_ = std::move(handler);
  }
  void on_end_requested(MainThread, std::function<void(MainThread)> handler) override {
    end_handler_ = std::move(handler);
  }
  void run(MainThread) override;
  void quit(MainThread) override;
  bool iterate(MainThread, bool may_block) override;
  DialogProvider& native_dialogs() override { return *dialogs_; }
  std::optional<Error> open_uri(MainThread, const std::string& uri) override;

  // Called by the windows.
  bool close_requested(GtkWindowImpl& window);
  void window_destroyed(GtkWindowImpl& window);
  void files_dropped(GtkWindowImpl& window, std::vector<std::filesystem::path> paths);
  GtkWebViewImpl* find_view(WebKitWebView* view) const;

 private:
  struct Scheme {
    GtkBackend* backend;
    SchemeHandler handler;
  };
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer scheme);

  gobject_ptr<WebKitWebsiteDataManager> data_manager_;
  gobject_ptr<WebKitWebContext> context_;
  gobject_ptr<WebKitUserContentManager> content_manager_;
  std::list<Scheme> schemes_;  // stable addresses: WebKit keeps pointers to them
  std::vector<std::unique_ptr<GtkWindowImpl>> windows_;
  std::unique_ptr<DialogProvider> dialogs_;
  DropHandler drop_handler_;
  std::function<bool(MainThread, Window&)> close_handler_;
  std::function<void(MainThread, std::size_t)> closed_handler_;
  std::function<void(MainThread)> end_handler_;
  bool running_ = false;
};

std::unique_ptr<DialogProvider> make_gtk_dialogs();

/// Switches Mesa's shader cache off (for this process and the page's processes) when its disk
/// has too little room for it; true afterwards when it did.
void keep_shader_cache_off_full_disks();
bool shader_cache_disabled_here();

/// Gives the pages of the start page's origin the engine policies the app's page needs (sound
/// without a gesture); navigations to any other origin keep the engine's defaults.
void apply_own_page_policies(WebKitWebView* view, const std::string& start_url);

}  // namespace qs::platform::gtk
