// The framework's own "app" service: what the application is called and which version it is.
#pragma once

#include "core/app_context.h"
#include "core/service.h"

namespace qs::core {

inline constexpr std::string_view kFrameworkVersion = "0.1.0";

class AppService final : public Service {
 public:
  explicit AppService(Identity identity) : identity_(std::move(identity)) {}
  std::string_view name() const override { return "app"; }
  bool handle(platform::MainThread, const std::string& command, Request& request) override;

 private:
  Identity identity_;
};

}  // namespace qs::core
