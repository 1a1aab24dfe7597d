// The host side of the bridge: reads a page request from the request scheme, checks its key and
// the access rules, and hands it to its service or to the application's command dispatcher.
#pragma once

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

/// The bridge script for a page, with the request endpoint, the key header and the per-start key
/// filled in.
[[nodiscard]] std::string bridge_script(const core::BridgeConfig& config, std::string_view key);

/// A request as it came off the wire, before any check. Errors are the refusals the page sees.
struct ParsedRequest {
  std::string command;
  core::Payload payload;
};
[[nodiscard]] Result<ParsedRequest> parse_request(std::string_view uri, const platform::Headers& headers,
                                                  std::span<const std::uint8_t> body);

class IpcRouter {
 public:
  IpcRouter(platform::Backend& backend, std::string key_header, std::string key, const core::RequestGate& gate,
            std::map<std::string, core::Service*, std::less<>> services, core::AppCommandDispatcher dispatcher)
      : backend_(backend),
        key_header_(std::move(key_header)),
        key_(std::move(key)),
        gate_(gate),
        services_(std::move(services)),
        dispatcher_(std::move(dispatcher)) {}

  void handle(platform::MainThread, std::shared_ptr<platform::SchemeRequest> request);

 private:
  platform::Backend& backend_;
  std::string key_header_;
  std::string key_;
  const core::RequestGate& gate_;
  std::map<std::string, core::Service*, std::less<>> services_;
  core::AppCommandDispatcher dispatcher_;
};

}  // namespace qs::bridge
