#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gtk/backend_gtk.h"
#include "platform/gtk/uri_origin.h"

namespace qs::platform::gtk {
namespace {

gobject_ptr<GdkPixbuf> make_icon(const Icon& icon) {
  if (icon.rgba.size() != static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4u)
    return nullptr;
  // The pixel data lives in the executable for the whole run, so the pixbuf may borrow it.
  return adopt_ref(gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, icon.width, icon.height,
                                            icon.width * 4, nullptr, nullptr));
}

// Scoped to one window's style class, so that the rules reach everything inside its frame (the
// header bar's own buttons and their icons included) and nothing of any other window, such as
// the save dialog.
std::string frame_css(const std::string& window_class, std::uint32_t colorref) {
  const unsigned red = colorref & 0xFFu;
  const unsigned green = (colorref >> 8) & 0xFFu;
  const unsigned blue = (colorref >> 16) & 0xFFu;
  // The caption text and the buttons' icons must stay readable on whatever the page picked, as
  // the system does: at least 12:1 on each of the page's frame colours.
  const double luminance = 0.2126 * red + 0.7152 * green + 0.0722 * blue;
  const char* text = luminance < 128 ? "#F0EFE9" : "#1A1917";
  char bg[8];
  std::snprintf(bg, sizeof bg, "#%02X%02X%02X", red, green, blue);
  const std::string bg_text = bg;
  std::string css;
  // Every selector is put below the window's own class.
  const auto rule = [&](std::initializer_list<const char*> selectors, const std::string& body) {
    const char* separator = "";
    for (const char* selector : selectors) {
      css += separator;
      css += "window." + window_class + selector;
      separator = ", ";
    }
    css += " { " + body + " }\n";
  };
  rule({"", " decoration"}, "border-color: " + bg_text + "; background-color: " + bg_text + ";");
  // Without a compositor the frame is a solid border whose inner ring takes the theme's caption
  // colour (a white line around a dark window); with one, the decoration's shadow is the
  // system's and stays as it is.
  rule({".solid-csd decoration"}, "box-shadow: inset 0 0 0 3px " + bg_text + ";");
  rule({" headerbar", " .titlebar"}, "background: " + bg_text + "; background-image: none; border-color: " + bg_text +
                                         "; box-shadow: none; color: " + text + ";");
  rule({" headerbar .title", " headerbar .subtitle"}, std::string("color: ") + text + ";");
  // Without rules of their own the buttons keep the theme's colours (dark grey icons and, on
  // hover, a grey box), which vanish on a dark frame.
  rule({" headerbar button"}, std::string("color: ") + text +
                                  "; background: none; border-color: transparent; box-shadow: none; "
                                  "text-shadow: none; -gtk-icon-shadow: none;");
  rule({" headerbar button image"}, std::string("color: ") + text + "; -gtk-icon-shadow: none;");
  rule({" headerbar button:hover"}, std::string("background: alpha(") + text + ", 0.14);");
  rule({" headerbar button:active", " headerbar button:checked"}, std::string("background: alpha(") + text + ", 0.26);");
  return css;
}

}  // namespace

std::string GtkWebViewImpl::uri(MainThread) const {
  const char* u = webkit_web_view_get_uri(view_);
  return u ? u : "";
}

Window& GtkWebViewImpl::window() const { return window_; }

void GtkWebViewImpl::call_async_function(MainThread, std::string body, ScriptResult done) {
  auto* boxed = new ScriptResult(std::move(done));
  webkit_web_view_call_async_javascript_function(
      view_, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ScriptResult> callback(static_cast<ScriptResult*>(data));
        GError* raw = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &raw);
        gerror_ptr error(raw);
        if (!value) {
          (*callback)(MainThread::adopt(), false, error ? error->message : "script failed");
          return;
        }
        gchar_ptr json(jsc_value_is_undefined(value) ? g_strdup("null") : jsc_value_to_json(value, 0));
        g_object_unref(value);
        (*callback)(MainThread::adopt(), true, json ? json.get() : "null");
      },
      boxed);
}

GtkWindowImpl::GtkWindowImpl(GtkBackend& backend, const WindowSpec& spec, WebKitWebView* view)
    : backend_(backend), label_(spec.label), page_origin_(spec.page_origin) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, spec.title.c_str());
  gtk_window_set_resizable(window_, spec.resizable);
  gtk_window_set_deletable(window_, spec.closable);
  if (spec.decorated) {
    header_ = gtk_header_bar_new();
    gtk_header_bar_set_title(GTK_HEADER_BAR(header_), spec.title.c_str());
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(header_), TRUE);
    gtk_window_set_titlebar(window_, header_);
  } else {
    gtk_window_set_decorated(window_, FALSE);
  }
  gtk_window_set_default_size(window_, static_cast<gint>(spec.width), static_cast<gint>(spec.height));
  gtk_window_set_accept_focus(window_, spec.focused);
  if (spec.icon) {
    icon_ = make_icon(*spec.icon);
    if (icon_) gtk_window_set_icon(window_, icon_.get());
  }

  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_zoom_text_only(settings, FALSE);
  web_view_ = std::make_unique<GtkWebViewImpl>(*this, view, spec.label);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view));

  apply_own_page_policies(view, spec.start_url);
  g_signal_connect(window_, "destroy", G_CALLBACK(&GtkWindowImpl::on_destroy), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWindowImpl::on_delete_event), this);
  revival_ = std::make_unique<PageRevival>(view);
  // Workaround: WebKitGTK (up to 2.50) has no policy for drops and navigates the view to a dropped
  // file. Connected ahead of its class handler, this takes file drops first: the file becomes the
  // page's to read and write and the page stays. It can go when the engine lets a drop be refused.
  g_signal_connect(view, "drag-data-received", G_CALLBACK(&GtkWindowImpl::on_drag_data_received), this);
  g_signal_connect(view, "decide-policy", G_CALLBACK(&GtkWindowImpl::on_decide_policy), this);

  if (spec.visible) gtk_widget_show_all(GTK_WIDGET(window_));
  if (spec.visible && spec.focused) gtk_window_present(window_);
  if (spec.focused) gtk_widget_grab_focus(GTK_WIDGET(view));
}

GtkWindowImpl::~GtkWindowImpl() = default;

bool GtkWindowImpl::set_frame_color(MainThread, std::uint32_t colorref) {
  if (!window_) return false;
  if (!frame_css_) {
    static unsigned windows_painted = 0;
    frame_class_ = "qs-frame-" + std::to_string(++windows_painted);
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(window_)), frame_class_.c_str());
    frame_css_ = adopt_ref(gtk_css_provider_new());
    gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window_)),
                                              GTK_STYLE_PROVIDER(frame_css_.get()),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  }
  const std::string css = frame_css(frame_class_, colorref);
  return gtk_css_provider_load_from_data(frame_css_.get(), css.c_str(), static_cast<gssize>(css.size()), nullptr);
}

void GtkWindowImpl::close(MainThread) {
  if (window_) gtk_window_close(window_);
}

void GtkWindowImpl::destroy(MainThread) {
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
}

void GtkWindowImpl::present(MainThread) {
  if (window_) gtk_window_present(window_);
}

gboolean GtkWindowImpl::on_delete_event(GtkWidget*, GdkEvent*, gpointer self) {
  auto& window = *static_cast<GtkWindowImpl*>(self);
  // FALSE lets GTK destroy the window; TRUE keeps it until the handler destroys it.
  return window.backend_.close_requested(window) ? FALSE : TRUE;
}

void GtkWindowImpl::on_destroy(GtkWidget*, gpointer self) {
  auto& window = *static_cast<GtkWindowImpl*>(self);
  if (window.frame_css_)
    gtk_style_context_remove_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(window.frame_css_.get()));
  window.revival_.reset();
  window.window_ = nullptr;
  window.header_ = nullptr;
  window.backend_.window_destroyed(window);
}

gboolean GtkWindowImpl::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!target) return FALSE;
  const auto own = origin_of(static_cast<GtkWindowImpl*>(self)->page_origin_.c_str());
  if (own && origin_of(target) == own) return FALSE;
  // A frame's inline document (srcdoc); only a frame can have one.
  if (std::strcmp(target, "about:srcdoc") == 0) return FALSE;
  // The host's own loads (the start page, a reload, the message page after the page's process
  // died) show their address before they are decided, as the engine documents for loads the
  // program starts; a navigation the page starts (a link, a form, an assignment to location, a
  // refresh) is decided while the view still shows the page it leaves. Every other navigation
  // is refused, in the main frame and in frames alike: the window shows only the app's pages,
  // and links meant to leave go through the link opener.
  const char* shown = webkit_web_view_get_uri(view);
  if (shown && std::strcmp(shown, target) == 0) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void GtkWindowImpl::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                          GtkSelectionData* data, guint, guint time, gpointer self) {
  gchar** uris = gtk_selection_data_get_uris(data);
  if (!uris) return;  // not a file drop: the web view handles it
  std::vector<std::filesystem::path> paths;
  for (gchar** uri = uris; *uri; ++uri) {
    gchar_ptr file(g_filename_from_uri(*uri, nullptr, nullptr));
    if (file) paths.emplace_back(file.get());
  }
  g_strfreev(uris);
  if (paths.empty()) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  gtk_drag_finish(context, TRUE, FALSE, time);
  auto& window = *static_cast<GtkWindowImpl*>(self);
  window.backend_.files_dropped(window, std::move(paths));
}

}  // namespace qs::platform::gtk
