#include "bridge/ipc_router.h"

#include <cstdio>

#include "assets/page_protocol.h"
#include "core/command_name.h"
#include "core/text.h"

namespace qs::bridge {

extern const std::string_view bridge_js;

namespace {

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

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

}  // namespace

std::string bridge_script(const core::BridgeConfig& config, std::string_view key) {
  std::string script = replace_all(std::string(bridge_js), "@INVOKE_KEY@", key);
  script = replace_all(std::move(script), "@KEY_HEADER@", config.key_header);
  return replace_all(std::move(script), "@ENDPOINT@", config.request_endpoint());
}

Result<ParsedRequest> parse_request(std::string_view uri, const platform::Headers& headers,
                                    std::span<const std::uint8_t> body) {
  std::string_view path = assets::url_path(uri);
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  ParsedRequest parsed;
  parsed.command = core::percent_decode(path);
  if (parsed.command.empty()) return Error{"missing command name"};

  const std::string* type = platform::find_header(headers, "Content-Type");
  if (type && type->rfind("application/octet-stream", 0) == 0) {
    parsed.payload = core::RawBody{{body.begin(), body.end()}};
    return parsed;
  }
  if (body.empty()) {
    parsed.payload = nlohmann::json::object();
    return parsed;
  }
  auto json = nlohmann::json::parse(body.begin(), body.end(), nullptr, false);
  if (json.is_discarded()) return Error{"invalid JSON in the request arguments"};
  parsed.payload = std::move(json);
  return parsed;
}

void IpcRouter::handle(platform::MainThread main, std::shared_ptr<platform::SchemeRequest> request) {
  if (request->method() == "OPTIONS") {
    request->respond(main, preflight_answer());
    return;
  }
  auto responder = std::make_shared<core::Responder>(backend_, request);
  const std::string* key = platform::find_header(request->headers(), key_header_);
  if (!key || !same_key(*key, key_)) {
    std::fprintf(stderr, "quillstreak: refused a page request without the host's key (%s)\n",
                 request->uri().c_str());
    responder->reject({"invalid request key"});
    return;
  }
  auto parsed = parse_request(request->uri(), request->headers(), request->body());
  if (!parsed) {
    responder->reject(parsed.error());
    return;
  }
  auto& wire = *parsed;

  core::Request call;
  call.command = std::move(wire.command);
  call.payload = std::move(wire.payload);
  call.headers = request->headers();
  call.responder = responder;
  platform::WebView* view = request->web_view();
  if (!view) {
    responder->reject({"request from an unknown web view"});
    return;
  }
  call.window = &view->window();
  call.caller = {call.window->label(), view->label(), view->uri(main)};
  auto admission = gate_.check(call.command, call.caller);
  if (!admission) {
    responder->reject(admission.error());
    return;
  }
  call.admission = std::move(admission).value();

  const core::CommandName name = core::parse_command_name(call.command);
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
  if (!dispatcher_ || !dispatcher_(main, call)) responder->reject({"command " + call.command + " not found"});
}

}  // namespace qs::bridge
