/*
 * Routes page calls that arrive as requests on the bridge scheme. handle answers preflights,
 * checks the host's key and the announced body size, then reads the body asynchronously. dispatch
 * parses the command and arguments, runs the access gate and passes the call to the named service
 * or to the application's dispatcher. bridge_script fills the page script with the key, header
 * names, limit and endpoint that these checks expect.
 */
#include "bridge/ipc_router.h"

#include <charconv>
#include <cstdio>

#include "assets/page_protocol.h"
#include "core/command_name.h"
#include "core/text.h"

namespace qs::bridge {

extern const std::string_view bridge_js;

namespace {

// At most one line per interval for requests without the key; the rest are counted.
constexpr std::chrono::seconds kKeylessLogInterval{1};
constexpr std::size_t kLoggedAddressBytes = 200;

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains the placeholder is
  // not expanded again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Preflights carry no key header, so they are answered before the key check; they admit POST with
// any header from any origin.
platform::SchemeResponse preflight_answer() {
  platform::SchemeResponse response;
  response.status = 204;
  response.headers = {{"Access-Control-Allow-Origin", "*"},
                      {"Access-Control-Allow-Methods", "POST"},
                      {"Access-Control-Allow-Headers", "*"}};
  return response;
}

// Constant-time so that the key cannot be guessed byte by byte from timing.
bool same_key(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The announced length of a raw body; zero when none (or no number) was announced.
std::size_t announced_length(const platform::Headers& headers) {
  const std::string* text = platform::find_header(headers, kBodyLengthHeader);
  std::size_t value = 0;
  if (!text || std::from_chars(text->data(), text->data() + text->size(), value).ec != std::errc()) return 0;
  return value;
}

bool is_raw(const platform::Headers& headers) {
  const std::string* type = platform::find_header(headers, "Content-Type");
  // This is a prefix test, so a type with parameters after the media type, such as
  // "application/octet-stream; x", still counts as raw.
  return type && type->rfind("application/octet-stream", 0) == 0;
}

std::string too_large(std::size_t limit) { return "the request body is larger than " + std::to_string(limit) + " bytes"; }

}  // namespace

std::string bridge_script(const core::BridgeConfig& config, std::string_view key) {
  std::string script = replace_all(std::string(bridge_js), "@INVOKE_KEY@", key);
  script = replace_all(std::move(script), "@KEY_HEADER@", config.key_header);
  script = replace_all(std::move(script), "@LENGTH_HEADER@", kBodyLengthHeader);
  script = replace_all(std::move(script), "@BODY_LIMIT@", std::to_string(core::kMaxBodyBytes));
  return replace_all(std::move(script), "@ENDPOINT@", config.request_endpoint());
}

Result<ParsedRequest> parse_request(std::string_view uri, const platform::Headers& headers,
                                    std::vector<std::uint8_t>&& body) {
  std::string_view path = assets::url_path(uri);
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  ParsedRequest parsed;
  // The command is the whole percent-decoded path without its leading "/", so "/a%20b" gives "a
  // b".
  parsed.command = core::percent_decode(path);
  if (parsed.command.empty()) return Error{"missing command name"};

  // Raw bodies pass through untouched up to kMaxBodyBytes. Other bodies are JSON capped at
  // kMaxArgumentBytes, and an empty one stands for an empty object.
  if (is_raw(headers)) {
    if (body.size() > core::kMaxBodyBytes) return Error{too_large(core::kMaxBodyBytes)};
    parsed.payload = core::RawBody{std::move(body)};
    return parsed;
  }
  if (body.empty()) {
    parsed.payload = nlohmann::json::object();
    return parsed;
  }
  if (body.size() > core::kMaxArgumentBytes) return Error{too_large(core::kMaxArgumentBytes)};
  auto json = core::parse_arguments({reinterpret_cast<const char*>(body.data()), body.size()});
  if (!json) return std::move(json).error();
  // parse_arguments can fail with its own error or succeed with an empty result; an empty result
  // is reported as invalid JSON.
  if (!*json) return Error{"invalid JSON in the request arguments"};
  parsed.payload = std::move(**json);
  return parsed;
}

std::string loggable_address(std::string_view uri) {
  // A 350-byte address logs its first 200 bytes, with control characters escaped, followed by "...
  // (350 bytes)".
  std::string out = core::control_escaped(uri.substr(0, kLoggedAddressBytes));
  if (uri.size() > kLoggedAddressBytes) out += "... (" + std::to_string(uri.size()) + " bytes)";
  return out;
}

void IpcRouter::log_keyless(std::string_view uri) {
  const auto now = std::chrono::steady_clock::now();
  // A default time point means nothing has been logged yet, so the first refusal always prints.
  // Later refusals within a second are only counted, and the count is reported on the next line.
  if (last_keyless_log_ != std::chrono::steady_clock::time_point{} && now - last_keyless_log_ < kKeylessLogInterval) {
    ++keyless_unlogged_;
    return;
  }
  std::string also;
  if (keyless_unlogged_) also = " (and " + std::to_string(keyless_unlogged_) + " more since the last such line)";
  std::fprintf(stderr, "quillstreak: refused a page request without the host's key (%s)%s\n",
               loggable_address(uri).c_str(), also.c_str());
  last_keyless_log_ = now;
  keyless_unlogged_ = 0;
}

void IpcRouter::handle(platform::MainThread main, std::shared_ptr<platform::SchemeRequest> request) {
  if (request->method() == "OPTIONS") {
    request->respond(main, preflight_answer());
    return;
  }
  auto responder = std::make_shared<core::Responder>(request);
  const std::string* key = platform::find_header(request->headers(), key_header_);
  // A keyless request is refused and logged before anything else about it is looked at.
  if (!key || !same_key(*key, key_)) {
    log_keyless(request->uri());
    responder->reject({"invalid request key"});
    return;
  }
  if (!request->web_view()) {
    responder->reject({"request from an unknown web view"});
    return;
  }
  const bool raw = is_raw(request->headers());
  const std::size_t limit = raw ? core::kMaxBodyBytes : core::kMaxArgumentBytes;
  // Only a raw request announces a length. An announcement above the limit is refused before any
  // body is read.
  const std::size_t expected = raw ? announced_length(request->headers()) : 0;
  if (expected > limit) {
    responder->reject({too_large(limit)});
    return;
  }
  // The callback holds only a weak handle on the router, so a body that arrives after the router
  // is gone is dropped rather than dispatched.
  std::weak_ptr<IpcRouter*> router = self_;
  request->read_body(main, limit, expected, body_budget_,
                     [router, request, responder](platform::MainThread m, Result<std::vector<std::uint8_t>> body) {
                       const auto alive = router.lock();
                       if (!alive) return;  // the application is gone; the responder answers
                       if (!body) {
                         responder->reject(body.error());
                         return;
                       }
                       (*alive)->dispatch(m, *request, responder, std::move(body).value());
                     });
}

void IpcRouter::dispatch(platform::MainThread main, const platform::SchemeRequest& request,
                         std::shared_ptr<core::Responder> responder, std::vector<std::uint8_t> body) {
  auto parsed = parse_request(request.uri(), request.headers(), std::move(body));
  if (!parsed) {
    responder->reject(parsed.error());
    return;
  }
  platform::WebView* view = request.web_view();
  core::Request call;
  call.command = std::move(parsed->command);
  call.payload = std::move(parsed->payload);
  call.headers = request.headers();
  call.responder = responder;
  call.window = &view->window();
  const std::string* origin = platform::find_header(request.headers(), "Origin");
  call.caller = {call.window->label(), view->label(), origin ? *origin : std::string()};

  // The gate runs before any lookup, so a command the gate refuses gets the gate's text rather
  // than "not found".
  auto admission = gate_.check(call.command, call.caller);
  if (!admission) {
    responder->reject(admission.error());
    return;
  }
  call.admission = std::move(admission).value();

  const core::CommandName name = core::parse_command_name(call.command);
  // A name that names a service goes only to that service. An unknown service, or a command it
  // does not take, is refused, and the application dispatcher is never asked.
  if (name.names_service) {
    const auto service = services_.find(name.service);
    if (service == services_.end()) {
      responder->reject({"plugin " + std::string(name.service) + " not found"});
      return;
    }
    const std::string command(name.command);  // `call` may be moved away by the service
    if (!service->second->handle(main, command, call)) responder->reject({"command " + command + " not found"});
    return;
  }
  // Other names go to the application's dispatcher; with none set, or when it declines, the caller
  // is told the command was not found.
  if (!dispatcher_ || !dispatcher_(main, call)) responder->reject({"command " + call.command + " not found"});
}

}  // namespace qs::bridge
