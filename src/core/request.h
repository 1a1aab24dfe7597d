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

#include "core/caller.h"
#include "core/gates.h"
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
  void reject(const Error& error);
  [[nodiscard]] bool answered() const { return answered_.load(); }

 private:
  void deliver(platform::SchemeResponse response);

  platform::Backend& backend_;
  std::shared_ptr<platform::SchemeRequest> request_;
  std::atomic<bool> answered_{false};
};

struct Request {
  std::string command;  // as sent: "set_window_colors" or "plugin:<service>|<command>"
  Payload payload;
  platform::Headers headers;
  Caller caller;
  /// What admitted the request; the scope gates read it.
  std::shared_ptr<const Admission> admission;
  /// The window of the calling web view: where dialogs open and what the frame colour paints.
  platform::Window* window = nullptr;
  std::shared_ptr<Responder> responder;
};

}  // namespace qs::core
