// The dialog service: the native save dialog (whose chosen file becomes writable for the rest of
// the run) and the message dialog behind the page's alert. The page's confirm is answered in the
// page itself: false, with a note on the console.
#pragma once

#include "core/service.h"

namespace qs::services::dialog {

class DialogService final : public core::Service {
 public:
  std::string_view name() const override { return "dialog"; }
  std::optional<std::string_view> page_script() const override;
  void initialise(platform::MainThread, core::ServiceContext& context) override { context_ = &context; }
  bool handle(platform::MainThread, const std::string& command, core::Request& request) override;

 private:
  core::ServiceContext* context_ = nullptr;
};

/// The save dialog's options from the argument record {options: {defaultPath, filters}}.
[[nodiscard]] platform::SaveDialogRequest save_request_from(const nlohmann::json& args);

/// A name typed without an extension gets the extension of the one filter the request named,
/// when that filter has exactly one, unless a file of the completed name exists already.
[[nodiscard]] std::filesystem::path completed_save_path(const std::filesystem::path& chosen,
                                                        const platform::SaveDialogRequest& request);

}  // namespace qs::services::dialog
