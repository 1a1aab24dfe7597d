// Runs the real application object (the product's services, dispatcher and context) in the test
// process with a given asset table, on the test's display, and lets a test run script in the
// page and await its answer. The save dialog is answered by the test.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/asset_table.h"
#include "core/application.h"
#include "platform/platform.h"

namespace qs::testing {

/// The temporary home (HOME and the XDG folders below it) that the harness's main set up.
const std::filesystem::path& test_home();

class FakeDialogs final : public platform::DialogProvider {
 public:
  /// Answers for the next save dialogs, in order; with none left the dialog is cancelled.
  std::deque<std::optional<std::filesystem::path>> save_answers;
  std::vector<platform::SaveDialogRequest> save_requests;
  std::vector<std::string> messages;

  void show_save(platform::MainThread, platform::Window&, platform::SaveDialogRequest request,
                 platform::SaveDialogDone done) override;
  void show_message(platform::MainThread, platform::Window&, std::string text,
                    std::function<void(platform::MainThread)> done) override;
};

class HostHarness {
 public:
  struct Options {
    const assets::AssetTable* table = nullptr;  // nothing: the table compiled into the product
    /// Sees every application command (such as set_window_colors) before it is dispatched.
    std::function<void(const core::Request&)> observe_app_command;
  };
  explicit HostHarness(Options options);
  HostHarness() : HostHarness(Options{}) {}
  ~HostHarness();

  /// Runs `body` as the body of an async function in the page and returns its awaited value.
  /// Throws std::runtime_error with the page's error text when the script throws.
  // Limits are ones for the machine the tests were written for, stretched to this one.
  nlohmann::json eval(const std::string& body, std::chrono::milliseconds timeout = std::chrono::seconds(30));
  /// Pumps the event loop until `done` holds or the time runs out; returns `done()`.
  bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  void pump_for(std::chrono::milliseconds duration);

  core::Application& app() { return *app_; }
  FakeDialogs& dialogs() { return dialogs_; }
  platform::Window& window();
  /// The application-data folder of base code 14.
  std::filesystem::path app_data() const;
  /// The per-start key that the bridge script carries, for tests that forge requests.
  const std::string& invoke_key() const { return invoke_key_; }

 private:
  FakeDialogs dialogs_;
  std::string invoke_key_;
  std::unique_ptr<core::Application> app_;
};

}  // namespace qs::testing
