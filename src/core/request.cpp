/*
 * Screens request arguments for depth before parsing them, and answers each page request exactly
 * once: a Responder posts its first answer to the main thread and an atomic flag drops any later
 * one. A Responder destroyed unanswered sends a 400 itself, and answer_guarded turns whatever a
 * handler throws into a refusal.
 */
#include "core/request.h"

#include <new>

namespace qs::core {
namespace {

platform::SchemeResponse make_response(int status, std::string type, std::vector<std::uint8_t> body) {
  platform::SchemeResponse response;
  response.status = status;
  response.content_type = std::move(type);
  response.body = std::move(body);
  // The page's own origin calls the request scheme cross-origin.
  response.headers.push_back({"Access-Control-Allow-Origin", "*"});
  response.headers.push_back({"Cache-Control", "no-store"});
  return response;
}

// True when the arrays and objects of `text` nest deeper than `limit`; brackets inside strings
// do not count. Whether the text is JSON at all is the parser's to say.
bool nested_deeper_than(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // With limit 1, "[[1]]" reaches depth 2 at its second bracket and is refused there, without
      // scanning the rest.
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<std::optional<nlohmann::json>> parse_arguments(std::string_view text) {
  if (nested_deeper_than(text, kMaxArgumentDepth))
    return Error{"the request arguments are nested deeper than " + std::to_string(kMaxArgumentDepth) + " levels"};
  // Parses without exceptions; text that is not JSON yields a discarded value, which becomes an
  // empty optional rather than an error.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded()) return std::optional<nlohmann::json>();
  return std::optional<nlohmann::json>(std::move(json));
}

Responder::Responder(std::shared_ptr<platform::SchemeRequest> request) : request_(std::move(request)) {}

Responder::~Responder() {
  // The exchange marks the request answered, so a deliver racing on another thread cannot send a
  // second answer.
  if (!answered_.exchange(true)) {
    const std::string text = "request was not answered";
    auto response = make_response(400, "text/plain", {text.begin(), text.end()});
    platform::post_to_main([request = std::move(request_), response = std::move(response)](platform::MainThread main) mutable {
      request->respond(main, std::move(response));
    });
  } else {
    // The scheme request must also be released on the main thread.
    platform::post_to_main([request = std::move(request_)](platform::MainThread) {});
  }
}

void Responder::deliver(platform::SchemeResponse response) {
  // The request pointer is copied, not moved: the responder keeps it until its destructor hands it
  // to the main thread.
  if (answered_.exchange(true)) return;
  platform::post_to_main([request = request_, response = std::move(response)](platform::MainThread main) mutable {
    request->respond(main, std::move(response));
  });
}

void Responder::resolve(const nlohmann::json& value) noexcept {
  try {
    // The replace handler writes U+FFFD for invalid UTF-8 instead of throwing, so the catch below
    // is left for failures such as allocation.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    deliver(make_response(200, "application/json", {text.begin(), text.end()}));
  } catch (const std::exception& e) {
    reject({std::string("the answer could not be sent: ") + e.what()});
  }
}

void Responder::resolve_bytes(std::vector<std::uint8_t> bytes) {
  deliver(make_response(200, "application/octet-stream", std::move(bytes)));
}

void Responder::reject(const Error& error) {
  deliver(make_response(400, "text/plain; charset=utf-8", {error.text.begin(), error.text.end()}));
}

void answer_guarded(Responder& responder, const std::function<void()>& work) noexcept {
  try {
    work();
  } catch (const std::bad_alloc&) {
    responder.reject({"the host ran out of memory for this request"});
  } catch (const std::exception& e) {
    responder.reject({std::string("the host could not complete this request: ") + e.what()});
  } catch (...) {
    responder.reject({"the host could not complete this request"});
  }
}

}  // namespace qs::core
