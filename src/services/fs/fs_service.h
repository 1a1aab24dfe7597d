// The file service "fs": reading, folder creation and writing below the allowed folders, each
// command run on the worker pool after the path check.
#pragma once

#include "core/service.h"

namespace qs::services::fs {

class FsService final : public core::Service {
 public:
  std::string_view name() const override { return "fs"; }
  void initialise(platform::MainThread, core::ServiceContext& context) override { context_ = &context; }
  bool handle(platform::MainThread, const std::string& command, core::Request& request) override;
  void files_dropped(platform::MainThread, const std::vector<std::filesystem::path>& paths) override;

 private:
  core::ServiceContext* context_ = nullptr;
};

}  // namespace qs::services::fs
