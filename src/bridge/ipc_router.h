// The host side of the bridge: reads a page request from the request scheme, checks its key and
// the access rules, and hands it to its service or to the application's command dispatcher.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/application.h"
#include "core/gates.h"
#include "core/request.h"
#include "core/service.h"
#include "platform/platform.h"

namespace qs::bridge {

/// The header in which the bridge script announces the length of a raw body, so that the host
/// refuses one above the limit before reading it and reads the others into one buffer.
inline constexpr std::string_view kBodyLengthHeader = "Body-Length";

/// The bridge script for a page, with the request endpoint, the key header and the per-start key
/// filled in.
[[nodiscard]] std::string bridge_script(const core::BridgeConfig& config, std::string_view key);

/// A request as it came off the wire, before any check. Errors are the refusals the page sees.
struct ParsedRequest {
  std::string command;
  core::Payload payload;
};
/// A raw body is moved into the request; an argument record above kMaxArgumentBytes is refused.
[[nodiscard]] Result<ParsedRequest> parse_request(std::string_view uri, const platform::Headers& headers,
                                                  std::vector<std::uint8_t>&& body);

/// The text logged for a refused request: its address shortened and with control characters
/// escaped, so that a page cannot forge or flood the log's lines.
[[nodiscard]] std::string loggable_address(std::string_view uri);

class IpcRouter {
 public:
  IpcRouter(std::string key_header, std::string key, const core::RequestGate& gate,
            std::map<std::string, core::Service*, std::less<>> services, core::AppCommandDispatcher dispatcher)
      : key_header_(std::move(key_header)),
        key_(std::move(key)),
        gate_(gate),
        services_(std::move(services)),
        dispatcher_(std::move(dispatcher)) {}

  void handle(platform::MainThread, std::shared_ptr<platform::SchemeRequest> request);

 private:
  void dispatch(platform::MainThread, const platform::SchemeRequest& request,
                std::shared_ptr<core::Responder> responder, std::vector<std::uint8_t> body);
  void log_keyless(std::string_view uri);

  std::string key_header_;
  std::string key_;
  const core::RequestGate& gate_;
  std::map<std::string, core::Service*, std::less<>> services_;
  core::AppCommandDispatcher dispatcher_;
  // A body read finishes later; it finds out from this whether the router is still there.
  std::shared_ptr<IpcRouter*> self_ = std::make_shared<IpcRouter*>(this);
  // Shared by every body being read, so that bodies sent side by side cannot together take many
  // times the limit of one; a read that outlives the router still gives its bytes back.
  std::shared_ptr<platform::BodyBudget> body_budget_ = std::make_shared<platform::BodyBudget>(core::kMaxBodiesInFlightBytes);
  std::chrono::steady_clock::time_point last_keyless_log_{};
  unsigned keyless_unlogged_ = 0;
};

}  // namespace qs::bridge
