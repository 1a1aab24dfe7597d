// A service of the framework: a named set of page commands, an optional script placed into every
// page, a start-up step, and a reaction to files dropped onto a window.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/folders.h"
#include "core/gates.h"
#include "core/request.h"
#include "core/worker_pool.h"
#include "platform/platform.h"

namespace qs::core {

struct ServiceContext {
  platform::Backend& backend;
  WorkerPool& workers;
  const AppFolders& folders;
  FileScopeGate& file_scope;
  const UrlGate& url_scope;
  platform::DialogProvider& dialogs;
};

class Service {
 public:
  virtual ~Service() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;
  [[nodiscard]] virtual std::optional<std::string_view> page_script() const { return std::nullopt; }
  /// The start-up step, run once in registration order before any window exists.
  virtual void initialise(platform::MainThread, ServiceContext& context) { (void)context; }
  /// Takes a request for one of its commands (the part after "|"). Returns false when it has no
  /// such command; the framework then refuses the request as not found.
  [[nodiscard]] virtual bool handle(platform::MainThread, const std::string& command, Request& request) = 0;
  virtual void files_dropped(platform::MainThread, const std::vector<std::filesystem::path>& paths) { (void)paths; }
};

}  // namespace qs::core
