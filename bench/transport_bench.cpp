// How a large answer gets from the host to the page, measured in one bare WebKitGTK program:
// a 7.6 MB file like sessions.json with 1,000 sessions of 1,000 words, read afresh by the host
// for every request and handed to the page
//   - as the body of a custom-scheme response to a fetch (today's bridge transport),
//   - as the reply to a script message (a text, and an ArrayBuffer),
//   - as the argument of a page function the host calls after a script message (a text, and
//     the bytes, which the engine refuses to pass),
//   - the same scheme with the key header (so a CORS preflight first), gzip-compressed with the
//     page inflating it (DecompressionStream), or in four parts fetched at once,
// each timed in the page from the request to the bytes in an ArrayBuffer (the form in which
// read_text_file answers) and on to the decoded text, in alternating rounds, beside the host's
// own read of the file. Usage: transport_bench [rounds]   (on a display)
#include <fcntl.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string g_file;
std::vector<double> g_host_reads_ms;
std::vector<double> g_gzip_ms;  // the host's compression alone
std::size_t g_gzip_size = 0;
WebKitWebView* g_view = nullptr;
int g_rounds = 7;

// The file as the page writes it: pretty-printed JSON, two-space indentation, each session a
// thousand words of text that compresses about as well as prose does (words drawn unevenly
// from a vocabulary of a few thousand, with a little punctuation and a few accented letters).
std::string sessions_json() {
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  std::vector<std::string> vocabulary;
  const char* letters = "etaoinshrdlucmfwypvbgkqjxz";
  for (int i = 0; i < 4000; ++i) {
    std::string word;
    const int length = 2 + static_cast<int>(next() % 9);
    for (int k = 0; k < length; ++k) word += letters[std::min<std::uint64_t>(next() % 26, next() % 26)];
    if (i % 97 == 0) word += "é";
    vocabulary.push_back(word);
  }
  std::string out = "[\n";
  for (int i = 0; i < 1000; ++i) {
    std::string text = "<p>";
    for (int w = 0; w < 1000; ++w) {
      // Small ranks far more often than large ones, as in prose.
      const std::size_t rank = std::min(next() % vocabulary.size(), next() % vocabulary.size());
      text += vocabulary[std::min(rank, next() % vocabulary.size())];
      text += w % 17 == 16 ? ". " : w % 7 == 6 ? ", " : " ";
    }
    text += "</p>";
    out += "  {\n    \"id\": \"2026-01-01_b" + std::to_string(i) + "\",\n    \"userId\": null,\n" +
           "    \"createdAt\": \"2026-01-01T08:00:00.000Z\",\n    \"wordCount\": 1000,\n    \"text\": \"" + text +
           "\"\n  }" + (i < 999 ? ",\n" : "\n");
  }
  return out + "]";
}

// The host's own read, as its file service does it: open, read the whole file in 64 KiB
// pieces, close; timed every time. Only `length` bytes from `offset` when asked.
GBytes* read_file(std::size_t offset = 0, std::size_t length = SIZE_MAX) {
  const auto t0 = std::chrono::steady_clock::now();
  auto* data = new std::vector<std::uint8_t>();
  const int fd = ::open(g_file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd >= 0 && ::fstat(fd, &info) == 0) data->reserve(std::min<std::size_t>(length, static_cast<std::size_t>(info.st_size)));
  std::uint8_t chunk[65536];
  for (std::size_t at = offset; fd >= 0 && data->size() < length;) {
    const ssize_t n = ::pread(fd, chunk, std::min(sizeof chunk, length - data->size()), static_cast<off_t>(at));
    if (n <= 0) break;
    data->insert(data->end(), chunk, chunk + n);
    at += static_cast<std::size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  if (offset == 0 && length == SIZE_MAX)
    g_host_reads_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  return g_bytes_new_with_free_func(data->data(), data->size(),
                                    [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, data);
}

std::size_t file_size() {
  struct stat info {};
  return ::stat(g_file.c_str(), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8"></head><body><script>
const post = (name, value) => window.webkit.messageHandlers[name].postMessage(value);
const methods = {
  'scheme response': async () => {
    const reply = await fetch('bench-ipc://localhost/read', { method: 'POST', body: '{}' });
    return await reply.arrayBuffer();
  },
  'scheme response, key header (preflight)': async () => {
    const reply = await fetch('bench-ipc://localhost/read', {
      method: 'POST', body: '{}', cache: 'no-store', headers: { 'Quill-Invoke-Key': 'k', 'Content-Type': 'application/json' } });
    return await reply.arrayBuffer();
  },
  'scheme response, gzip, page inflates': async () => {
    const reply = await fetch('bench-ipc://localhost/gzip', { method: 'POST', body: '{}' });
    return await new Response(reply.body.pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  },
  'scheme response, 4 parts at once': async () => {
    const parts = await Promise.all([0, 1, 2, 3].map(async (i) =>
      (await fetch('bench-ipc://localhost/part' + i, { method: 'POST', body: '{}' })).arrayBuffer()));
    const whole = new Uint8Array(parts.reduce((n, p) => n + p.byteLength, 0));
    let at = 0;
    for (const p of parts) { whole.set(new Uint8Array(p), at); at += p.byteLength; }
    return whole.buffer;
  },
  'message reply, text': async () => new TextEncoder().encode(await post('readText', 'read')).buffer,
  'message reply, ArrayBuffer': async () => {
    const value = await post('readBuffer', 'read');
    if (!(value instanceof ArrayBuffer)) throw new Error('arrived as ' + Object.prototype.toString.call(value));
    return value;
  },
  'page function called with the bytes': () => new Promise((resolve, reject) => {
    window.deliverBytes = (bytes, refusal) => {
      if (refusal) reject(new Error('refused by the engine: ' + refusal));
      else if (bytes instanceof ArrayBuffer) resolve(bytes);
      else if (ArrayBuffer.isView(bytes)) resolve(bytes.buffer);
      else reject(new Error('arrived as ' + Object.prototype.toString.call(bytes)));
    };
    post('pushBytes', 'read');
  }),
  'page function called with the text': () => new Promise((resolve) => {
    window.deliver = (text) => resolve(new TextEncoder().encode(text).buffer);
    post('push', 'read');
  }),
};
async function run(rounds) {
  const names = Object.keys(methods);
  const times = {}, failed = {};
  let reference;
  for (let round = -1; round < rounds; round++) {  // round -1 warms up and is not counted
    for (let k = 0; k < names.length; k++) {
      const name = names[(k + Math.max(round, 0)) % names.length];
      if (failed[name]) continue;
      try {
        const t0 = performance.now();
        const bytes = await Promise.race([methods[name](),
          new Promise((_, reject) => setTimeout(() => reject(new Error('no answer in 10 s')), 10000))]);
        const t1 = performance.now();
        const text = new TextDecoder().decode(bytes);
        const t2 = performance.now();
        reference ??= text;
        if (text !== reference) throw new Error('a different text arrived');
        if (round >= 0) (times[name] ??= []).push([t1 - t0, t2 - t1]);
      } catch (e) {
        failed[name] = String(e);
      }
    }
  }
  return { times, failed, length: reference.length };
}
run(ROUNDS).then((r) => post('done', JSON.stringify(r)), (e) => post('done', JSON.stringify({ error: String(e) })));
</script></body></html>)";

void serve_page(WebKitURISchemeRequest* request, gpointer) {
  std::string page = kPage;
  page.replace(page.find("ROUNDS"), 6, std::to_string(g_rounds));
  GBytes* bytes = g_bytes_new(page.data(), page.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

GBytes* gzip(GBytes* raw) {
  GConverter* compressor = G_CONVERTER(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, 1));
  GInputStream* in = g_memory_input_stream_new_from_bytes(raw);
  GInputStream* zipped = g_converter_input_stream_new(in, compressor);
  GOutputStream* out = g_memory_output_stream_new_resizable();
  g_output_stream_splice(out, zipped, G_OUTPUT_STREAM_SPLICE_CLOSE_SOURCE, nullptr, nullptr);
  g_output_stream_close(out, nullptr, nullptr);
  GBytes* result = g_memory_output_stream_steal_as_bytes(G_MEMORY_OUTPUT_STREAM(out));
  g_object_unref(out);
  g_object_unref(zipped);
  g_object_unref(in);
  g_object_unref(compressor);
  return result;
}

void serve_ipc(WebKitURISchemeRequest* request, gpointer) {
  if (std::string(webkit_uri_scheme_request_get_http_method(request)) == "OPTIONS") {
    GInputStream* empty = g_memory_input_stream_new();
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(empty, 0);
    webkit_uri_scheme_response_set_status(response, 204, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_replace(headers, "Access-Control-Allow-Methods", "POST");
    soup_message_headers_replace(headers, "Access-Control-Allow-Headers", "*");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(empty);
    return;
  }
  const std::string path = webkit_uri_scheme_request_get_path(request);
  GBytes* bytes = nullptr;
  if (path.starts_with("/part")) {
    const std::size_t part = static_cast<std::size_t>(path[5] - '0'), size = file_size(), each = (size + 3) / 4;
    bytes = read_file(part * each, std::min(each, size - std::min(size, part * each)));
  } else {
    bytes = read_file();
  }
  if (path == "/gzip") {
    const auto t0 = std::chrono::steady_clock::now();
    GBytes* zipped = gzip(bytes);
    g_gzip_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    g_gzip_size = g_bytes_get_size(zipped);
    g_bytes_unref(bytes);
    bytes = zipped;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", "application/octet-stream");
  soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
  webkit_uri_scheme_response_set_content_type(response, "application/octet-stream");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean reply_text(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  GBytes* bytes = read_file();
  JSCValue* value = jsc_value_new_string_from_bytes(jsc_value_get_context(message), bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  g_bytes_unref(bytes);
  return TRUE;
}

gboolean reply_buffer(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer) {
  GBytes* bytes = read_file();
  gsize size = 0;
  auto* data = const_cast<gpointer>(g_bytes_get_data(bytes, &size));
  JSCValue* value = jsc_value_new_array_buffer(
      jsc_value_get_context(message), data, size, [](gpointer b) { g_bytes_unref(static_cast<GBytes*>(b)); }, bytes);
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

void push(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  GBytes* bytes = read_file();
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "text", g_variant_new_take_string(g_strndup(data, size)));
  g_bytes_unref(bytes);
  const char* body = "window.deliver(text);";
  webkit_web_view_call_async_javascript_function(g_view, body, -1, g_variant_dict_end(&args), nullptr, nullptr,
                                                 nullptr, nullptr, nullptr);
}

void push_bytes(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  GBytes* bytes = read_file();
  GVariantDict args;
  g_variant_dict_init(&args, nullptr);
  g_variant_dict_insert_value(&args, "bytes", g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes, TRUE));
  g_bytes_unref(bytes);
  webkit_web_view_call_async_javascript_function(
      g_view, "window.deliverBytes(bytes);", -1, g_variant_dict_end(&args), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer) {
        GError* error = nullptr;
        if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error))
          g_object_unref(value);
        if (error) {
          GVariantDict refusal;
          g_variant_dict_init(&refusal, nullptr);
          g_variant_dict_insert(&refusal, "why", "s", error->message);
          webkit_web_view_call_async_javascript_function(WEBKIT_WEB_VIEW(view), "window.deliverBytes(null, why);", -1,
                                                         g_variant_dict_end(&refusal), nullptr, nullptr, nullptr,
                                                         nullptr, nullptr);
          g_error_free(error);
        }
      },
      nullptr);
}

struct Spread {
  double median, low, high;
};
Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

// The 4.1 API hands plain script messages over wrapped in a WebKitJavascriptResult.
void done(WebKitUserContentManager*, WebKitJavascriptResult* message, gpointer) {
  gchar* text = jsc_value_to_string(webkit_javascript_result_get_js_value(message));
  JSCContext* context = jsc_context_new();
  JSCValue* result = jsc_context_evaluate(context, (std::string("(") + text + ")").c_str(), -1);
  g_free(text);
  const auto number = [&](JSCValue* v) { return jsc_value_to_double(v); };
  if (JSCValue* error = jsc_value_object_get_property(result, "error"); !jsc_value_is_undefined(error)) {
    gchar* e = jsc_value_to_string(error);
    std::printf("transport bench failed: %s\n", e);
    g_free(e);
  } else {
    JSCValue* length = jsc_value_object_get_property(result, "length");
    std::printf("answer: %zu bytes (%.0f UTF-16 units once decoded), %d rounds in alternating order\n",
                g_file.empty() ? 0 : static_cast<std::size_t>(std::ifstream(g_file, std::ios::ate | std::ios::binary).tellg()),
                number(length), g_rounds);
    const Spread host = spread(g_host_reads_ms);
    std::printf("  %-38s median %7.1f ms  (%.1f–%.1f)\n", "host's own read of the file", host.median, host.low,
                host.high);
    if (!g_gzip_ms.empty()) {
      const Spread z = spread(g_gzip_ms);
      std::printf("  %-38s median %7.1f ms  (%.1f–%.1f), %zu bytes compressed\n", "host's gzip (level 1) of the file",
                  z.median, z.low, z.high, g_gzip_size);
    }
    JSCValue* times = jsc_value_object_get_property(result, "times");
    gchar** names = jsc_value_object_enumerate_properties(times);
    for (gchar** name = names; name && *name; ++name) {
      JSCValue* list = jsc_value_object_get_property(times, *name);
      std::vector<double> transfer, decode, total;
      const int n = static_cast<int>(number(jsc_value_object_get_property(list, "length")));
      for (int i = 0; i < n; ++i) {
        JSCValue* pair = jsc_value_object_get_property_at_index(list, static_cast<guint>(i));
        transfer.push_back(number(jsc_value_object_get_property_at_index(pair, 0)));
        decode.push_back(number(jsc_value_object_get_property_at_index(pair, 1)));
        total.push_back(transfer.back() + decode.back());
      }
      const Spread t = spread(transfer), d = spread(decode), a = spread(total);
      std::printf("  %-38s median %7.1f ms  (%.1f–%.1f) to the bytes, + %.1f ms (%.1f–%.1f) to decode: "
                  "%.1f ms, %.1f× the host's read\n",
                  *name, t.median, t.low, t.high, d.median, d.low, d.high, a.median, a.median / host.median);
    }
    g_strfreev(names);
    JSCValue* failed = jsc_value_object_get_property(result, "failed");
    gchar** failures = jsc_value_object_enumerate_properties(failed);
    for (gchar** name = failures; name && *name; ++name) {
      gchar* why = jsc_value_to_string(jsc_value_object_get_property(failed, *name));
      std::printf("  %-38s not usable: %s\n", *name, why);
      g_free(why);
    }
    g_strfreev(failures);
  }
  std::fflush(stdout);
  gtk_main_quit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) g_rounds = std::max(5, std::atoi(argv[1]));
  gtk_init(&argc, &argv);
  char dir[] = "/tmp/quillstreak-transport-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  g_file = std::string(dir) + "/sessions.json";
  std::ofstream(g_file, std::ios::binary) << sessions_json();

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bench", serve_page, nullptr, nullptr);
  webkit_web_context_register_uri_scheme(context, "bench-ipc", serve_ipc, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
  webkit_security_manager_register_uri_scheme_as_secure(security, "bench-ipc");
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench-ipc");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "readText", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "readBuffer", nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "push");
  webkit_user_content_manager_register_script_message_handler(content, "pushBytes");
  g_signal_connect(content, "script-message-received::pushBytes", G_CALLBACK(push_bytes), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "done");
  g_signal_connect(content, "script-message-with-reply-received::readText", G_CALLBACK(reply_text), nullptr);
  g_signal_connect(content, "script-message-with-reply-received::readBuffer", G_CALLBACK(reply_buffer), nullptr);
  g_signal_connect(content, "script-message-received::push", G_CALLBACK(push), nullptr);
  g_signal_connect(content, "script-message-received::done", G_CALLBACK(done), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  g_view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(g_view));
  webkit_web_view_load_uri(g_view, "bench://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  std::remove(g_file.c_str());
  rmdir(dir);
  return 0;
}
