#include "services/dialog/dialog_service.h"

namespace qs::services::dialog {

extern const std::string_view dialog_js;

std::optional<std::string_view> DialogService::page_script() const { return dialog_js; }

platform::SaveDialogRequest save_request_from(const nlohmann::json& args) {
  platform::SaveDialogRequest request;
  if (!args.is_object()) return request;
  const auto options = args.find("options");
  if (options == args.end() || !options->is_object()) return request;
  if (const auto path = options->find("defaultPath"); path != options->end() && path->is_string())
    request.default_path = path->get<std::string>();
  if (const auto filters = options->find("filters"); filters != options->end() && filters->is_array()) {
    for (const auto& f : *filters) {
      if (!f.is_object()) continue;
      platform::SaveFilter filter;
      if (const auto n = f.find("name"); n != f.end() && n->is_string()) filter.name = n->get<std::string>();
      if (const auto e = f.find("extensions"); e != f.end() && e->is_array())
        for (const auto& ext : *e)
          if (ext.is_string()) filter.extensions.push_back(ext.get<std::string>());
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

bool DialogService::handle(platform::MainThread main, const std::string& command, core::Request& request) {
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  if (command == "save") {
    auto responder = request.responder;
    context_->dialogs.show_save(
        main, *request.window, save_request_from(args ? *args : nlohmann::json()),
        [this, responder](platform::MainThread, std::optional<std::filesystem::path> chosen) {
          if (!chosen) {
            responder->resolve(nullptr);
            return;
          }
          // The grant comes before the answer, so the page's write that follows always finds it.
          std::error_code ec;
          const auto resolved = std::filesystem::weakly_canonical(*chosen, ec);
          context_->file_scope.allow_file(ec ? *chosen : resolved);
          responder->resolve(chosen->string());
        });
    return true;
  }
  if (command == "message") {
    std::string text;
    if (args && args->is_object())
      if (const auto m = args->find("message"); m != args->end() && m->is_string()) text = m->get<std::string>();
    auto responder = request.responder;
    context_->dialogs.show_message(main, *request.window, std::move(text),
                                   [responder](platform::MainThread) { responder->resolve(nullptr); });
    return true;
  }
  return false;
}

}  // namespace qs::services::dialog
