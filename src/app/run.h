// Start-up: register the services, build the application context on its own thread, build the
// application and run its event loop. The process ends inside `run`.
#pragma once

#include <pthread.h>

#include <functional>

#include "core/application.h"
#include "manifest/app_manifest.h"

namespace qs {

/// The seams a test may replace; the product passes the defaults. They exist so that the
/// start-up failure paths can be reached without a switch in the product.
struct RunSeams {
  /// Starts the context thread (pthread_create's contract: 0 or an error number).
  std::function<int(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)> start_thread = ::pthread_create;
  std::function<Result<core::AppContext>(const manifest::AssetTableDescription&)> build_context =
      manifest::build_app_context;
  manifest::AssetTableDescription assets{&assets::embedded_asset_table()};
  core::HostOptions host;
};

/// The fixed name of the context thread (the system shows its first 15 characters).
inline constexpr char kContextThreadName[] = "build-application-context-thread";
static_assert(sizeof kContextThreadName - 1 == 32);
inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;

/// The builder with the application's services (link opener, "fs", dialog, in this order) and its
/// command dispatcher. Fails with a text only if a service name were reserved.
[[nodiscard]] core::Builder make_builder();

[[noreturn]] void run(const RunSeams& seams = {});

/// The application's entry once the runtime has started the main thread.
[[noreturn]] void app_entry();

}  // namespace qs
