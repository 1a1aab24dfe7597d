#include "app/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/window_colors.h"
#include "services/dialog/dialog_service.h"
#include "services/fs/fs_service.h"
#include "services/opener/opener_service.h"

namespace qs {
namespace {

struct ContextJob {
  const RunSeams* seams;
  std::optional<core::AppContext> context;
  std::optional<Error> failure;
};

void* build_context_thread(void* data) {
  auto* job = static_cast<ContextJob*>(data);
  // Running out of memory is the one way the context thread can panic; it ends like a failure.
  try {
    auto built = job->seams->build_context(job->seams->assets);
    if (built) {
      job->context.emplace(std::move(built).value());
    } else {
      job->failure = std::move(built).error();
    }
  } catch (const std::exception& e) {
    job->failure = Error{e.what()};
  }
  return nullptr;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

core::AppContext build_context_on_own_thread(const RunSeams& seams) {
  ContextJob job{&seams, std::nullopt, std::nullopt};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kContextThreadStack);
  pthread_t thread{};
  const int error = seams.start_thread(&thread, &attr, &build_context_thread, &job);
  pthread_attr_destroy(&attr);
  if (error != 0)
    fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error) + " (os error " +
         std::to_string(error) + ")");
  // The system keeps 15 characters of a thread's name.
  const std::string short_name(kContextThreadName, 15);
  pthread_setname_np(thread, short_name.c_str());
  pthread_join(thread, nullptr);
  if (!job.context)
    fail("the generated application context panicked during its creation: " +
         (job.failure ? job.failure->text : std::string("no context")));
  return std::move(*job.context);
}

}  // namespace

core::Builder make_builder() {
  core::Builder builder;
  std::vector<std::unique_ptr<core::Service>> services;
  services.push_back(std::make_unique<services::opener::OpenerService>());
  services.push_back(std::make_unique<services::fs::FsService>());
  services.push_back(std::make_unique<services::dialog::DialogService>());
  for (auto& service : services)
    if (auto error = builder.add_service(std::move(service))) fail("failed to build a service: " + error->text);
  builder.set_dispatcher(&dispatch_app_command);
  return builder;
}

void run(const RunSeams& seams) {
  core::Builder builder = make_builder();

  core::AppContext context = build_context_on_own_thread(seams);

  // One running instance per data folder, settled before the application is built: a start
  // that ends here has initialised no service (the file service's start-up sweep would remove
  // the running instance's temporaries) and opened nothing of the web view's data.
  core::HostOptions host = seams.host;
  std::unique_ptr<platform::Instance> instance;
  if (auto lock = core::instance_lock_file(core::AppFolders(context.config.identity.identifier))) {
    auto claim = platform::claim_instance(context.config.identity.identifier, *lock);
    if (!claim) fail("error while running the application: " + claim.error().text);
    if (!claim->instance) {
      if (!claim->why_not.empty()) std::fprintf(stderr, "%s\n", claim->why_not.c_str());
      std::fflush(nullptr);
      std::_Exit(0);
    }
    instance = std::move(claim->instance);
    host.instance = instance.get();
  }

  auto built = core::Application::build(std::move(builder), std::move(context), host);
  if (!built) fail("error while running the application: " + built.error().text);
  auto app = std::move(built).value();

  // The windows are created once the event loop is running.
  platform::post_to_main([&app](platform::MainThread main) {
    if (auto error = app->setup(main)) fail("Failed to setup app: " + error->text);
  });
  app->run(platform::MainThread::adopt());

  // The last window has closed: let file writes already under way finish, then leave.
  if (!app->workers().drain_and_stop())
    std::fputs("quillstreak: a file operation did not finish in time; leaving without it\n", stderr);
  std::fflush(nullptr);
  std::_Exit(0);
}

void app_entry() { run(); }

}  // namespace qs
