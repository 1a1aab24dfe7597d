#include "services/dialog/dialog_service.h"

#include <sys/stat.h>

#include "core/text.h"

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

std::filesystem::path completed_save_path(const std::filesystem::path& chosen, const platform::SaveDialogRequest& request) {
  if (chosen.filename().has_extension() || request.filters.size() != 1) return chosen;
  const auto& extensions = request.filters.front().extensions;
  if (extensions.size() != 1 || extensions.front().empty()) return chosen;
  std::filesystem::path completed = chosen;
  completed += "." + extensions.front();
  // The dialog asked about replacing the name as typed, not this one: never replace a file
  // silently, and keep the name as the user confirmed it instead.
  struct stat existing {};
  if (::lstat(completed.c_str(), &existing) == 0) return chosen;
  return completed;
}

bool DialogService::handle(platform::MainThread main, const std::string& command, core::Request& request) {
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  if (command == "save") {
    auto responder = request.responder;
    auto save = save_request_from(args ? *args : nlohmann::json());
    auto asked = save;  // the dialog takes the request; the completion reads its filters after
    context_->dialogs.show_save(
        main, *request.window, std::move(save),
        [this, responder, asked = std::move(asked)](platform::MainThread, std::optional<std::filesystem::path> chosen) {
          if (!chosen) {
            responder->resolve(nullptr);
            return;
          }
          // The page gets the path as text and sends it back for the write; a name the system
          // allows but UTF-8 cannot carry would come back as another name.
          if (!core::is_valid_utf8(chosen->native())) {
            responder->reject({"the chosen path is not valid UTF-8: " + core::utf8_lossy(chosen->native())});
            return;
          }
          const auto path = completed_save_path(chosen->lexically_normal(), asked);
          // The grant comes before the answer, so the page's write that follows always finds it.
          context_->file_scope.allow_file(path);
          responder->resolve(path.string());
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
