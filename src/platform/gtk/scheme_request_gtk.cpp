#include <libsoup/soup.h>

#include "platform/gtk/backend_gtk.h"

namespace qs::platform::gtk {
namespace {

std::vector<std::uint8_t> read_all(GInputStream* stream) {
  std::vector<std::uint8_t> out;
  if (!stream) return out;
  std::uint8_t chunk[16384];
  for (;;) {
    const gssize n = g_input_stream_read(stream, chunk, sizeof chunk, nullptr, nullptr);
    if (n <= 0) break;
    out.insert(out.end(), chunk, chunk + n);
  }
  return out;
}

class GtkSchemeRequest final : public SchemeRequest {
 public:
  GtkSchemeRequest(WebKitURISchemeRequest* request, WebView* view)
      : request_(add_ref(request)), view_(view) {
    uri_ = webkit_uri_scheme_request_get_uri(request);
    if (const char* method = webkit_uri_scheme_request_get_http_method(request)) method_ = method;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      soup_message_headers_foreach(
          headers,
          [](const char* name, const char* value, gpointer out) {
            static_cast<Headers*>(out)->push_back({name, value});
          },
          &headers_);
    }
    auto body = adopt_ref(webkit_uri_scheme_request_get_http_body(request));
    body_ = read_all(body.get());
  }

  ~GtkSchemeRequest() override {
    // A request dropped unanswered must still be finished, or the page's fetch never settles.
    if (!answered_ && request_) {
      gerror_ptr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "request dropped"));
      webkit_uri_scheme_request_finish_error(request_.get(), error.get());
    }
  }

  const std::string& uri() const override { return uri_; }
  const std::string& method() const override { return method_; }
  const Headers& headers() const override { return headers_; }
  std::span<const std::uint8_t> body() const override { return body_; }
  WebView* web_view() const override { return view_; }

  void respond(MainThread, SchemeResponse response) override {
    if (answered_) return;
    answered_ = true;
    const auto size = static_cast<gint64>(response.body.size());
    auto* data = new std::vector<std::uint8_t>(std::move(response.body));
    gbytes_ptr bytes(g_bytes_new_with_free_func(
        data->data(), data->size(), [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); },
        data));
    auto stream = adopt_ref(g_memory_input_stream_new_from_bytes(bytes.get()));
    auto reply = adopt_ref(webkit_uri_scheme_response_new(stream.get(), size));
    webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
    if (!response.content_type.empty())
      webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
    // Workaround: once a header list is set, WebKitGTK (2.50 here) answers with that list alone
    // and drops the type given to set_content_type, so the type goes into the list as well. It
    // can go when the engine merges the two.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (!response.content_type.empty())
      soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
    for (const auto& h : response.headers) soup_message_headers_append(headers, h.name.c_str(), h.value.c_str());
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request_.get(), reply.get());
  }

 private:
  gobject_ptr<WebKitURISchemeRequest> request_;
  WebView* view_;
  std::string uri_;
  std::string method_ = "GET";
  Headers headers_;
  std::vector<std::uint8_t> body_;
  bool answered_ = false;
};

}  // namespace

void GtkBackend::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* scheme = static_cast<Scheme*>(data);
  WebView* view = scheme->backend->find_view(webkit_uri_scheme_request_get_web_view(request));
  scheme->handler(MainThread::adopt(), std::make_shared<GtkSchemeRequest>(request, view));
}

}  // namespace qs::platform::gtk
