// Baseline for the start-up and memory figures: the least a WebKitGTK program needs to show the
// same built page, its files read from disk as they are requested (a plain file: address would
// not run the page's module scripts). Usage: minimal_webview <page folder>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Page folder from the command line, set before the main loop and joined with each requested path
// in serve.
std::string g_root;

// Chooses the content type by suffix alone: "/app.js" gives text/javascript, "/a.mp3" audio/mpeg,
// and any other suffix or none gives text/html.
const char* type_of(const std::string& path) {
  const auto ends = [&](const char* ext) {
    const std::size_t n = std::strlen(ext);
    // The size test comes first, so a path shorter than the suffix is rejected before compare gets
    // an out-of-range position.
    return path.size() >= n && path.compare(path.size() - n, n, ext) == 0;
  };
  if (ends(".js")) return "text/javascript";
  if (ends(".css")) return "text/css";
  if (ends(".mp3")) return "audio/mpeg";
  if (ends(".gif")) return "image/gif";
  return "text/html";
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* requested = webkit_uri_scheme_request_get_path(request);
  std::string path = requested ? requested : "";
  // Both an empty and a bare "/" path map to the page's index, and the path is appended as is, so
  // "/tmp/page" with "/app.js" reads "/tmp/page/app.js".
  if (path.empty() || path == "/") path = "/index.html";
  const std::string file = g_root + path;
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
    // A file that cannot be read finishes the request with a not-found error carrying the path,
    // then the error is freed here.
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, path.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The buffer is given to the stream with g_free as its destroy function, so it is freed with the
  // stream rather than here.
  GInputStream* stream = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), type_of(path));
  g_object_unref(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: minimal_webview <page folder>\n");
    return 2;
  }
  g_root = argv[1];
  gtk_init(&argc, &argv);
  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", serve, nullptr, nullptr);
  // Marked secure so the page loaded from this scheme counts as a secure origin.
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "bench");
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1280, 900);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  // Loaded after the scheme is registered, so the first request reaches serve; the "page" host is
  // ignored there, only the path is used.
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bench://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
