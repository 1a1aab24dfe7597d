// A test-only library loaded into the unchanged product with LD_PRELOAD. It listens on the
// socket named by QS_DRIVER_SOCKET and answers one JSON command per line: the windows and their
// sizes, where the page lies on the screen, script run in the page, closing the window,
// answering the save dialog (and its question whether to replace a file), the frame colour, and
// the page's resource loads with their times.
// QS_DRIVER_START_SCRIPT may name a script file of the test's own that runs at the start of
// every page document, before the page's scripts (a probe that marks moments the test cannot
// catch from outside). The setup screen's penalty previews stand still under the driver, as they
// do while the window lacks the focus: drawn in software on a display without a GPU they keep a
// core busy, which slows every window test beside it, and no window test is about them (the
// browser tests and the bench watch them move; QS_DRIVER_PREVIEWS=move keeps them moving).
// The product itself has no switch, flag or code path for any of this.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

GtkWindow* main_window() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWindow* found = nullptr;
  for (GList* l = toplevels; l; l = l->next) {
    if (!GTK_IS_BIN(l->data)) continue;
    auto* window = GTK_WINDOW(l->data);
    if (WEBKIT_IS_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)))) found = window;
  }
  g_list_free(toplevels);
  return found;
}

// Times are wall-clock microseconds, the clock a page reads as performance.timeOrigin + now().
struct ResourceLoad {
  std::string uri;
  gint64 started = 0;
  gint64 finished = 0;  // 0 while loading, or when the load failed
};
// Function-local, so they are made on first use: the library's constructor below runs before
// the globals of this file would be constructed.
std::vector<ResourceLoad>& loads() {
  static std::vector<ResourceLoad> list;
  return list;
}
std::string& start_script() {
  static std::string text;
  return text;
}
bool& previews_move() {
  static bool move = false;
  return move;
}
constexpr const char* kStillPreviews =
    "[data-screen='setup'] .penaltyGrid *, [data-screen='setup'] .penaltyGrid *::before, "
    "[data-screen='setup'] .penaltyGrid *::after "
    "{ animation: none !important; will-change: auto !important; }";
WebKitWebView* g_watched = nullptr;

void on_resource_load(WebKitWebView*, WebKitWebResource* resource, WebKitURIRequest*, gpointer) {
  const char* uri = webkit_web_resource_get_uri(resource);
  loads().push_back({uri ? uri : "", g_get_real_time(), 0});
  g_signal_connect(resource, "finished", G_CALLBACK(+[](WebKitWebResource*, gpointer index) {
                     loads()[GPOINTER_TO_SIZE(index)].finished = g_get_real_time();
                   }),
                   GSIZE_TO_POINTER(loads().size() - 1));
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer);

/** Once per web view, as early as the view exists: the resource log and the test's start script. */
void watch(WebKitWebView* view) {
  if (view == g_watched) return;
  g_watched = view;
  g_signal_connect(view, "resource-load-started", G_CALLBACK(on_resource_load), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  if (!previews_move()) {
    WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(kStillPreviews, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                              WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), sheet);
    webkit_user_style_sheet_unref(sheet);
  }
  if (start_script().empty()) return;
  WebKitUserScript* script = webkit_user_script_new(start_script().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(view), script);
  webkit_user_script_unref(script);
}

WebKitWebView* main_view() {
  GtkWindow* window = main_window();
  if (!window) return nullptr;
  auto* view = WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window)));
  // The page's console goes to the product's standard output, where the test's log shows it.
  webkit_settings_set_enable_write_console_messages_to_stdout(webkit_web_view_get_settings(view), TRUE);
  watch(view);
  return view;
}

json resource_loads() {
  json list = json::array();
  for (const auto& load : loads()) list.push_back({{"uri", load.uri}, {"started_us", load.started}, {"finished_us", load.finished}});
  return list;
}

GtkFileChooser* save_dialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkFileChooser* found = nullptr;
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_FILE_CHOOSER(l->data);
  g_list_free(toplevels);
  return found;
}

// The chooser's question whether to replace a file that exists: a message dialog of its own,
// which the chooser runs once it has found the file (after the answer the test gave it).
GtkDialog* replace_question() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkDialog* found = nullptr;
  for (GList* l = toplevels; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_DIALOG(l->data);
  g_list_free(toplevels);
  return found;
}

json windows() {
  json list = json::array();
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l; l = l->next) {
    auto* window = GTK_WINDOW(l->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !GTK_IS_BIN(window)) continue;
    json entry;
    const char* title = gtk_window_get_title(window);
    entry["title"] = title ? title : "";
    entry["type"] = G_OBJECT_TYPE_NAME(window);
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child && WEBKIT_IS_WEB_VIEW(child)) {
      GtkAllocation a;
      gtk_widget_get_allocation(child, &a);
      entry["content"] = {a.width, a.height};
      const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(child));
      entry["uri"] = uri ? uri : "";
      entry["loading"] = static_cast<bool>(webkit_web_view_is_loading(WEBKIT_WEB_VIEW(child)));
    }
    if (GdkPixbuf* icon = gtk_window_get_icon(window))
      entry["icon"] = {gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon), gdk_pixbuf_get_has_alpha(icon) != 0};
    list.push_back(entry);
  }
  g_list_free(toplevels);
  return list;
}

json frame_color() {
  GtkWindow* window = main_window();
  GtkWidget* header = window ? gtk_window_get_titlebar(window) : nullptr;
  if (!header) return nullptr;
  GValue value = G_VALUE_INIT;
  gtk_style_context_get_property(gtk_widget_get_style_context(header), "background-color", GTK_STATE_FLAG_NORMAL,
                                 &value);
  const auto* c = static_cast<GdkRGBA*>(g_value_get_boxed(&value));
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%02X%02X%02X", static_cast<int>(c->red * 255 + 0.5),
                static_cast<int>(c->green * 255 + 0.5), static_cast<int>(c->blue * 255 + 0.5));
  g_value_unset(&value);
  return hex;
}

// Where the web view's top-left corner lies on the screen, so that a test can put the display's
// pointer on an element of the page (page pixels are screen pixels at the default zoom).
json view_origin() {
  WebKitWebView* view = main_view();
  GdkWindow* window = view ? gtk_widget_get_window(GTK_WIDGET(view)) : nullptr;
  if (!window) return nullptr;
  int x = 0;
  int y = 0;
  gdk_window_get_origin(window, &x, &y);
  if (!gtk_widget_get_has_window(GTK_WIDGET(view))) {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(view), &a);
    x += a.x;
    y += a.y;
  }
  return {x, y};
}

struct Connection {
  GSocketConnection* socket;
  GDataInputStream* input;
  GOutputStream* output;
};

void reply(Connection* c, const json& answer) {
  const std::string line = answer.dump() + "\n";
  g_output_stream_write_all(c->output, line.data(), line.size(), nullptr, nullptr, nullptr);
}

void read_next(Connection* c);

// Scripts still running in the page, each with the connection waiting for its answer. The
// engine never answers a script whose page was replaced (a reload, a navigation): when a new
// document commits, each is answered with an error here, and its connection reads on.
std::map<unsigned, Connection*>& pending_scripts() {
  static std::map<unsigned, Connection*> pending;
  return pending;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto dropped = std::move(pending_scripts());
  pending_scripts().clear();
  for (const auto& [id, conn] : dropped) {
    reply(conn, {{"ok", false}, {"error", "the page was replaced before the script answered"}});
    read_next(conn);
  }
}

void handle(Connection* c, const json& command) {
  const std::string cmd = command.value("cmd", "");
  main_view();
  if (cmd == "windows") {
    reply(c, {{"ok", true}, {"value", windows()}});
  } else if (cmd == "resources") {
    reply(c, {{"ok", true}, {"value", resource_loads()}});
  } else if (cmd == "view_origin") {
    reply(c, {{"ok", true}, {"value", view_origin()}});
  } else if (cmd == "frame_color") {
    reply(c, {{"ok", true}, {"value", frame_color()}});
  } else if (cmd == "close") {
    if (GtkWindow* window = main_window()) gtk_window_close(window);
    reply(c, {{"ok", true}});
  } else if (cmd == "save_dialog") {
    GtkFileChooser* dialog = save_dialog();
    if (!dialog) {
      reply(c, {{"ok", true}, {"value", nullptr}});
    } else {
      char* name = gtk_file_chooser_get_current_name(dialog);
      json shown = {{"name", name ? name : ""}};
      g_free(name);
      if (GtkFileFilter* filter = gtk_file_chooser_get_filter(dialog)) shown["filter"] = gtk_file_filter_get_name(filter);
      if (command.contains("path") && command["path"].is_string()) {
        // The whole path goes into the name field, as a writer may type it. Changing the folder
        // instead, while the chooser still fetches the icons of the folder it opened in, aborts
        // GTK 3.24.38 (gtkpathbar.c: "assertion failed: (cancellable ==
        // data->button_data->cancellable)"; GTK's later releases skip the stale answer), and the
        // folder change is asynchronous besides. The field takes the path at once.
        const std::string path = command["path"];
        gtk_file_chooser_set_current_name(dialog, path.c_str());
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
      } else if (command.contains("path")) {
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      }
      reply(c, {{"ok", true}, {"value", shown}});
    }
  } else if (cmd == "replace_dialog") {
    // Answers the question with "Replace" (or, with "replace": false, "Cancel"), and says what it
    // asked; null while no such question is shown.
    GtkDialog* question = replace_question();
    if (!question) {
      reply(c, {{"ok", true}, {"value", nullptr}});
    } else {
      gchar* text = nullptr;
      g_object_get(question, "text", &text, nullptr);
      json shown = {{"text", text ? text : ""}};
      g_free(text);
      reply(c, {{"ok", true}, {"value", shown}});
      gtk_dialog_response(question, command.value("replace", true) ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
    }
  } else if (cmd == "eval") {
    WebKitWebView* view = main_view();
    if (!view) {
      reply(c, {{"ok", false}, {"error", "no web view"}});
      read_next(c);
      return;
    }
    const std::string body = command.value("js", "");
    static unsigned next_id = 0;
    const unsigned id = ++next_id;
    pending_scripts()[id] = c;
    webkit_web_view_call_async_javascript_function(
        view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          GError* error = nullptr;
          JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
          const auto found = pending_scripts().find(GPOINTER_TO_UINT(data));
          if (found == pending_scripts().end()) {  // already answered when its page went
            if (value) g_object_unref(value);
            if (error) g_error_free(error);
            return;
          }
          Connection* conn = found->second;
          pending_scripts().erase(found);
          if (!value) {
            reply(conn, {{"ok", false}, {"error", error ? error->message : "script failed"}});
            if (error) g_error_free(error);
          } else {
            char* text = jsc_value_is_undefined(value) ? g_strdup("null") : jsc_value_to_json(value, 0);
            reply(conn, {{"ok", true}, {"value", json::parse(text ? text : "null", nullptr, false)}});
            g_free(text);
            g_object_unref(value);
          }
          read_next(conn);
        },
        GUINT_TO_POINTER(id));
    return;  // the next command is read once the script has answered
  } else {
    reply(c, {{"ok", false}, {"error", "unknown command"}});
  }
  read_next(c);
}

void read_next(Connection* c) {
  g_data_input_stream_read_line_async(
      c->input, G_PRIORITY_DEFAULT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* conn = static_cast<Connection*>(data);
        gsize length = 0;
        char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, &length, nullptr);
        if (!line) {  // the test closed its end
          g_object_unref(conn->input);
          g_object_unref(conn->socket);
          delete conn;
          return;
        }
        const json command = json::parse(line, nullptr, false);
        g_free(line);
        handle(conn, command.is_discarded() ? json::object() : command);
      },
      c);
}

gboolean on_incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer) {

  auto* c = new Connection{G_SOCKET_CONNECTION(g_object_ref(socket)), nullptr, nullptr};
  c->input = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(socket)));
  c->output = g_io_stream_get_output_stream(G_IO_STREAM(socket));
  read_next(c);
  return TRUE;
}

__attribute__((constructor)) void start_driver() {
  const char* value = std::getenv("QS_DRIVER_SOCKET");
  if (!value || !*value) return;
  const std::string path = value;
  if (const char* script = std::getenv("QS_DRIVER_START_SCRIPT"); script && *script) {
    std::ifstream in(script, std::ios::binary);
    start_script().assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (const char* previews = std::getenv("QS_DRIVER_PREVIEWS")) previews_move() = std::string(previews) == "move";
  // The web view's helper processes must not load the driver again.
  unsetenv("QS_DRIVER_SOCKET");
  unsetenv("QS_DRIVER_START_SCRIPT");
  unsetenv("QS_DRIVER_PREVIEWS");
  unsetenv("LD_PRELOAD");
  // The view is made and starts loading before any command arrives; watching it from its first
  // main-loop turn catches the page's first resources and its first document.
  g_timeout_add(2, [](gpointer) -> gboolean { return main_view() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE; }, nullptr);
  GSocketService* service = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(path.c_str());
  if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                     G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr)) {
    std::fprintf(stderr, "page driver: cannot listen on %s\n", path.c_str());
    std::_Exit(70);
  }
  g_object_unref(address);
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), nullptr);
  g_socket_service_start(service);
}

}  // namespace
