#include <libsoup/soup.h>

#include <algorithm>

#include "platform/gtk/backend_gtk.h"

namespace qs::platform::gtk {
namespace {

// One body being read: GIO runs each read of a stream without its own asynchronous reads in a
// thread of its pool, and hands the chunk back on the main thread, which only appends it.
struct BodyRead {
  // Large chunks for a large body (each one is a trip through GIO's threads and the main loop),
  // small ones for an argument record.
  static constexpr std::size_t kLargestChunk = 8u << 20;
  static constexpr std::size_t kSmallChunk = BodyClaim::kFirstChunk;

  BodyRead(gobject_ptr<GInputStream> input, std::size_t limit, std::size_t expected,
           std::shared_ptr<BodyBudget> budget, SchemeRequest::BodyDone then)
      : stream(std::move(input)),
        claim(std::move(budget), limit, expected),
        done(std::move(then)),
        chunk_size(expected ? std::clamp(expected + 1, kSmallChunk, kLargestChunk) : kSmallChunk),
        chunk(new std::uint8_t[chunk_size]) {}

  gobject_ptr<GInputStream> stream;
  BodyClaim claim;
  SchemeRequest::BodyDone done;
  std::size_t chunk_size;
  std::unique_ptr<std::uint8_t[]> chunk;  // not cleared: every byte used is read into first
  std::vector<std::uint8_t> bytes;

  static void next(BodyRead* read) {
    g_input_stream_read_async(read->stream.get(), read->chunk.get(), read->chunk_size, G_PRIORITY_DEFAULT, nullptr,
                              &BodyRead::arrived, read);
  }

  static void arrived(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<BodyRead> read(static_cast<BodyRead*>(data));
    GError* raw = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &raw);
    gerror_ptr error(raw);
    const auto main = MainThread::adopt();
    if (n < 0) {
      read->done(main, Error{std::string("the request body cannot be read: ") + (error ? error->message : "")});
      return;
    }
    if (n == 0) {
      read->done(main, std::move(read->bytes));
      return;
    }
    const auto count = static_cast<std::size_t>(n);
    if (auto refusal = read->claim.admit(main, read->bytes.size() + count)) {
      read->bytes = {};  // give the memory back before the refusal goes out
      read->done(main, std::move(*refusal));
      return;
    }
    read->bytes.insert(read->bytes.end(), read->chunk.get(), read->chunk.get() + count);
    next(read.release());
  }
};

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
  void read_body(MainThread main, std::size_t limit, std::size_t expected, std::shared_ptr<BodyBudget> budget,
                 BodyDone done) override {
    auto stream = adopt_ref(webkit_uri_scheme_request_get_http_body(request_.get()));
    if (!stream) {
      done(main, std::vector<std::uint8_t>{});
      return;
    }
    auto read = std::make_unique<BodyRead>(std::move(stream), limit, expected, std::move(budget), std::move(done));
    if (auto refusal = read->claim.admit(main, 0)) {
      read->done(main, std::move(*refusal));
      return;
    }
    read->bytes.reserve(read->claim.announced());
    BodyRead::next(read.release());
  }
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
  bool answered_ = false;
};

}  // namespace

void GtkBackend::on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* scheme = static_cast<Scheme*>(data);
  WebView* view = scheme->backend->find_view(webkit_uri_scheme_request_get_web_view(request));
  scheme->handler(MainThread::adopt(), std::make_shared<GtkSchemeRequest>(request, view));
}

}  // namespace qs::platform::gtk
