/*
 * Builds the real application for a test and drives it from the test's own thread. FakeDialogs
 * records each save or message request and answers it later through the main loop. HostHarness
 * builds the application from an asset table, sets it up, then pumps the event loop until the
 * start page and its bridge are ready. After that, eval posts a script to the page and pumps the
 * loop until the script's callback fires or a deadline, scaled to this machine, passes.
 */
#include "harness/host_harness.h"

#include <stdexcept>
#include <thread>

#include "app/run.h"
#include "driver/machine_speed.h"
#include "app/window_colors.h"
#include "manifest/app_manifest.h"

namespace qs::testing {

void FakeDialogs::show_save(platform::MainThread, platform::Window&, platform::SaveDialogRequest request,
                            platform::SaveDialogDone done) {
  // The request is recorded first, so a test can check what was asked even when no answer is
  // queued.
  save_requests.push_back(std::move(request));
  std::optional<std::filesystem::path> answer;
  if (!save_answers.empty()) {
    answer = save_answers.front();
    save_answers.pop_front();
  }
  // Answer later, as a real dialog would, never inside the request that opened it.
  platform::post_to_main([done = std::move(done), answer](platform::MainThread main) { done(main, answer); });
}

void FakeDialogs::show_message(platform::MainThread, platform::Window&, std::string text,
                               std::function<void(platform::MainThread)> done) {
  messages.push_back(std::move(text));
  // The acknowledgement also goes through the main loop, so the caller's continuation runs only on
  // a later pump.
  platform::post_to_main([done = std::move(done)](platform::MainThread main) { done(main); });
}

HostHarness::HostHarness(Options options) {
  manifest::AssetTableDescription description{options.table ? options.table : &assets::embedded_asset_table()};
  core::HostOptions host;
  host.dialogs = &dialogs_;
  core::Builder builder = make_builder();
  // The key is read before the builder is moved into Application::build at the line that builds
  // it.
  invoke_key_ = builder.invoke_key();
  if (options.observe_app_command)
    builder.set_dispatcher([observe = options.observe_app_command](platform::MainThread main, core::Request& request) {
      observe(request);
      return dispatch_app_command(main, request);
    });
  auto context = manifest::build_app_context(description);
  if (!context) throw std::runtime_error(context.error().text);
  auto built = core::Application::build(std::move(builder), std::move(context).value(), host);
  if (!built) throw std::runtime_error(built.error().text);
  app_ = std::move(built).value();
  // Setup errors throw like build errors, so the constructor never yields a harness whose app was
  // not set up.
  if (auto error = app_->setup(platform::MainThread::adopt())) throw std::runtime_error(error->text);
  // Wait for the start page to have loaded, then for its bridge.
  const auto main = platform::MainThread::adopt();
  auto& view = window().web_view();
  // Loading must have stopped and the URI must be on the bridge's page origin, so an earlier page
  // does not count.
  if (!pump_until([&] { return !view.loading(main) && view.uri(main).starts_with(app_->context().config.bridge.page_origin()); },
                  std::chrono::seconds(30)))
    throw std::runtime_error("the start page did not load");
  // The load event can still be pending when loading stops. The script waits for it and answers
  // whether the bridge object exists; only JSON true passes.
  const auto ready = eval("if (document.readyState !== 'complete')"
                          "  await new Promise((r) => window.addEventListener('load', r, { once: true }));"
                          "return !!window.hostBridge;");
  if (ready != true) throw std::runtime_error("the page did not load");
}

HostHarness::~HostHarness() = default;

platform::Window& HostHarness::window() { return *app_->window("main"); }

std::filesystem::path HostHarness::app_data() const {
  return *core::AppFolders("com.vorn.quillstreak").base(core::BaseDirectory::AppData);
}

bool HostHarness::pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto main = platform::MainThread::adopt();
  // The limit is one for the machine the tests were written for, stretched to this one.
  const auto deadline = std::chrono::steady_clock::now() + scaled(timeout);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    // When iterate returns false, a 2 ms sleep comes before the next check instead of calling it
    // back to back.
    if (!app_->backend().iterate(main, false)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void HostHarness::pump_for(std::chrono::milliseconds duration) {
  const auto until = std::chrono::steady_clock::now() + duration;
  // The timeout is the duration plus one second, for example 1500 ms for 500 ms, and then scaled,
  // so the deadline does not cut the wait short. The result is ignored.
  pump_until([&] { return std::chrono::steady_clock::now() > until; }, duration + std::chrono::seconds(1));
}

nlohmann::json HostHarness::eval(const std::string& body, std::chrono::milliseconds timeout) {
  struct Outcome {
    bool done = false, ok = false;
    std::string text;
  };
  // The callback holds its own copy of the pointer, so it still writes to live memory if it runs
  // after a timeout has thrown.
  auto outcome = std::make_shared<Outcome>();
  window().web_view().call_async_function(platform::MainThread::adopt(), body,
                                          [outcome](platform::MainThread, bool ok, std::string text) {
                                            *outcome = {true, ok, std::move(text)};
                                          });
  if (!pump_until([&] { return outcome->done; }, timeout)) throw std::runtime_error("page script timed out");
  if (!outcome->ok) throw std::runtime_error(outcome->text);
  // The page's answer is parsed as JSON; text that is not JSON makes the parser throw.
  return nlohmann::json::parse(outcome->text);
}

}  // namespace qs::testing
