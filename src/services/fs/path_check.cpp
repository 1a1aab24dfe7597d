#include "services/fs/path_check.h"

#include "core/text.h"

namespace qs::services::fs {
namespace {

const nlohmann::json* member(const core::Request& request, const char* name) {
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  if (!args || !args->is_object()) return nullptr;
  const auto it = args->find(name);
  return it == args->end() ? nullptr : &*it;
}

bool has_parent_segment(const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("/\\", start);
    if (text.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0 &&
        (end == std::string::npos ? text.size() - start : end - start) == 2)
      return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

FileOptions options_from(const nlohmann::json& json) {
  FileOptions options;
  if (!json.is_object()) return options;
  if (const auto it = json.find("baseDir"); it != json.end() && it->is_number_integer())
    options.base_dir = it->get<int>();
  if (const auto it = json.find("recursive"); it != json.end() && it->is_boolean()) options.recursive = it->get<bool>();
  if (const auto it = json.find("create"); it != json.end() && it->is_boolean()) options.create = it->get<bool>();
  if (const auto it = json.find("append"); it != json.end() && it->is_boolean()) options.append = it->get<bool>();
  return options;
}

}  // namespace

Result<std::string> request_path_text(const core::Request& request) {
  if (std::holds_alternative<core::RawBody>(request.payload)) {
    const std::string* header = platform::find_header(request.headers, "path");
    if (!header) return Error{"missing file path"};
    std::string decoded = core::percent_decode(*header);
    if (!core::is_valid_utf8(decoded)) return Error{"path is not a valid UTF-8"};
    return decoded;
  }
  const nlohmann::json* path = member(request, "path");
  if (!path || !path->is_string()) return Error{"invalid args `path`: expected a string"};
  return path->get<std::string>();
}

FileOptions request_options(const core::Request& request) {
  if (std::holds_alternative<core::RawBody>(request.payload)) {
    const std::string* header = platform::find_header(request.headers, "options");
    if (!header) return {};
    const auto json = nlohmann::json::parse(*header, nullptr, false);
    return json.is_discarded() ? FileOptions{} : options_from(json);
  }
  const nlohmann::json* options = member(request, "options");
  return options ? options_from(*options) : FileOptions{};
}

std::filesystem::path path_from_text(const std::string& text) {
  const auto colon = text.find(':');
  const bool url = colon != std::string::npos && colon > 1 && text.compare(0, 5, "file:") == 0;
  if (!url) return std::filesystem::path(text);
  std::string rest = text.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const auto slash = rest.find('/', 2);
    rest = slash == std::string::npos ? "/" : rest.substr(slash);  // drop an authority ("localhost")
  }
  return std::filesystem::path(core::percent_decode(rest));
}

Result<CheckedPath> check_path(const core::Request& request, const core::AppFolders& folders,
                               const core::FileScopeGate& scope) {
  auto text = request_path_text(request);
  if (!text) return std::move(text).error();
  const std::string path_text = std::move(text).value();
  if (has_parent_segment(path_text))
    return Error{"cannot traverse directory, rewrite the path without the use of `../`"};

  CheckedPath checked;
  checked.options = request_options(request);
  std::filesystem::path path = path_from_text(path_text);
  if (checked.options.base_dir) {
    const auto base = folders.base(*checked.options.base_dir);
    if (!base) return Error{"unknown or unavailable base directory " + std::to_string(*checked.options.base_dir)};
    path = *base / path;
  }
  checked.requested = path;
  // Links are resolved before the scope test so that a link inside an allowed folder cannot
  // lead outside it; the part of the path that does not exist yet is taken as written. The
  // scope's own folders are resolved the same way when it is built.
  std::error_code ec;
  checked.resolved = path.is_absolute() ? std::filesystem::weakly_canonical(path, ec) : path;
  if (ec) checked.resolved = path.lexically_normal();
  if (!path.is_absolute() || !scope.admits(checked.resolved, request.admission.get())) return Error{"forbidden path: " + path.string()};
  return checked;
}

}  // namespace qs::services::fs
