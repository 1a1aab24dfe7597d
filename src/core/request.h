// One page request and its one answer, as the framework hands them to services and to the
// application's command dispatcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/platform.h"

namespace qs::core {

struct RawBody {
  std::vector<std::uint8_t> bytes;
};
/// An argument record (JSON object) or a raw body whose fields travel as headers.
using Payload = std::variant<nlohmann::json, RawBody>;

/// Answers a request exactly once; the first answer wins and later ones are ignored. May be
/// used from any thread: the answer itself is delivered on the main thread.
class Responder {
 public:
  Responder(platform::Backend& backend, std::shared_ptr<platform::SchemeRequest> request);
  ~Responder();
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;

  void resolve(const nlohmann::json& value);
  void resolve_bytes(std::vector<std::uint8_t> bytes);
  void reject(const std::string& text);
  [[nodiscard]] bool answered() const { return answered_.load(); }

 private:
  void deliver(platform::SchemeResponse response);

  platform::Backend& backend_;
  std::shared_ptr<platform::SchemeRequest> request_;
  std::atomic<bool> answered_{false};
};

/// Who sent the request, as the web view engine reports it (never as the page claims).
struct Caller {
  platform::Window* window = nullptr;
  platform::WebView* web_view = nullptr;
  std::string page_url;
};

struct Request {
  std::string command;  // as sent: "set_window_colors" or "plugin:<service>|<command>"
  Payload payload;
  platform::Headers headers;
  Caller caller;
  std::shared_ptr<Responder> responder;
};

/// The service and command parts of "plugin:<service>|<command>"; empty service for an
/// application command.
struct CommandName {
  std::string service;
  std::string command;
};
[[nodiscard]] CommandName split_command(const std::string& name);

}  // namespace qs::core
