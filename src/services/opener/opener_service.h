// The link opener: opens an address with the system's default handler when the opener's URL
// scope admits it.
#pragma once

#include "core/service.h"

namespace qs::services::opener {

class OpenerService final : public core::Service {
 public:
  std::string_view name() const override { return "opener"; }
  std::optional<std::string_view> page_script() const override;
  void initialise(platform::MainThread, core::ServiceContext& context) override { context_ = &context; }
  bool handle(platform::MainThread, const std::string& command, core::Request& request) override;

 private:
  core::ServiceContext* context_ = nullptr;
};

}  // namespace qs::services::opener
