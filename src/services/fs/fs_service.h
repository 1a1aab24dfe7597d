// The file service "fs": reading, folder creation, writing and renaming below the allowed
// folders, each command run on the worker pool after the path check.
#pragma once

#include <chrono>

#include "core/service.h"

namespace qs::services::fs {

class FsService final : public core::Service {
 public:
  std::string_view name() const override { return "fs"; }
  /// Also sweeps, off the main thread, the temporaries that writes cut short left behind.
  void initialise(platform::MainThread, core::ServiceContext& context) override;
  bool handle(platform::MainThread, const std::string& command, core::Request& request) override;
  void files_dropped(platform::MainThread, const std::vector<std::filesystem::path>& paths) override;

 private:
  core::ServiceContext* context_ = nullptr;
};

}  // namespace qs::services::fs
