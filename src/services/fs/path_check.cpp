/*
 * Turns a request's path text and options into a checked absolute path, or a refusal.
 * request_path_text and request_options read either the JSON argument record or, for a raw body,
 * the `path` and `options` headers. check_path then decodes a file URL, refuses NUL bytes, ".."
 * segments and over-long paths or names, and joins the base folder. It then normalises the result
 * lexically and gives that normal form to the scope gate.
 */
#include "services/fs/path_check.h"

#include <algorithm>
#include <climits>

#include "core/text.h"

namespace qs::services::fs {
namespace {

// Null unless the payload is a JSON object holding `name`; a raw body or an array payload also
// gives null.
const nlohmann::json* member(const core::Request& request, const char* name) {
  const auto* args = std::get_if<nlohmann::json>(&request.payload);
  if (!args || !args->is_object()) return nullptr;
  const auto it = args->find(name);
  return it == args->end() ? nullptr : &*it;
}

// Splits on both "/" and "\\", so "a\\..\\b" is refused like "a/../b", while a name that merely
// contains dots, such as "a..b" or "...", is not.
bool has_parent_segment(std::string_view text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("/\\", start);
    const auto segment = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (segment == "..") return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Lowers only the host's bytes, which is enough because the constant is already lower case:
// "LocalHost" matches, "localhost." does not.
bool is_localhost(std::string_view host) {
  constexpr std::string_view kLocalhost = "localhost";
  return host.size() == kLocalhost.size() &&
         std::equal(host.begin(), host.end(), kLocalhost.begin(), [](char a, char b) { return lower(a) == b; });
}

// The path a text stands for: a "file:" URL is percent-decoded and may name no host but
// localhost; any other text is the path itself. A one-letter scheme is a drive, not a URL.
Result<std::string> path_from_text(const std::string& text) {
  const auto colon = text.find(':');
  const bool url = colon != std::string::npos && colon > 1 && text.compare(0, 5, "file:") == 0;
  if (!url) return text;
  std::string_view rest = std::string_view(text).substr(5);
  if (rest.starts_with("//")) {
    const auto slash = rest.find('/', 2);
    const auto host = rest.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2);
    const std::string decoded_host = core::percent_decode(host);
    if (!decoded_host.empty() && !is_localhost(decoded_host))
      return Error{"a file URL may name no host other than localhost: " + core::utf8_lossy(decoded_host)};
    rest = slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  std::string decoded = core::percent_decode(rest);
  if (!core::is_valid_utf8(decoded)) return Error{"path is not a valid UTF-8"};
  return decoded;
}

// The names of an absolute path, without empty and "." segments (".." was refused before).
std::vector<std::string> names_of(const std::string& path) {
  std::vector<std::string> names;
  std::size_t start = 0;
  // `start <= size` lets the last segment, which has no "/" after it, still be read: "/a//./b"
  // gives ["a", "b"]. Once end reaches the size, start becomes size + 1 and the loop ends.
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    std::string name = path.substr(start, end - start);
    if (!name.empty() && name != ".") names.push_back(std::move(name));
    start = end + 1;
  }
  return names;
}

std::optional<Error> length_refusal(std::size_t bytes, const std::vector<std::string>& names) {
  if (bytes > kMaxPathBytes) return Error{"path is longer than " + std::to_string(kMaxPathBytes) + " bytes"};
  for (const auto& name : names)
    if (name.size() > kMaxNameBytes)
      return Error{"a name in the path is longer than " + std::to_string(kMaxNameBytes) + " bytes"};
  return std::nullopt;
}

// A non-object `options` means all defaults, and a flag of the wrong type keeps its default, but a
// bad `baseDir` refuses the whole request.
Result<FileOptions> options_from(const nlohmann::json& json) {
  FileOptions options;
  if (!json.is_object()) return options;
  auto base = base_dir_member(json, "baseDir");
  if (!base) return std::move(base).error();
  options.base_dir = *base;
  if (const auto it = json.find("recursive"); it != json.end() && it->is_boolean()) options.recursive = it->get<bool>();
  if (const auto it = json.find("create"); it != json.end() && it->is_boolean()) options.create = it->get<bool>();
  if (const auto it = json.find("append"); it != json.end() && it->is_boolean()) options.append = it->get<bool>();
  return options;
}

}  // namespace

// Only the header form is percent-decoded and UTF-8 checked; a JSON string is taken as it stands.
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

Result<FileOptions> request_options(const core::Request& request) {
  if (std::holds_alternative<core::RawBody>(request.payload)) {
    const std::string* header = platform::find_header(request.headers, "options");
    if (!header) return FileOptions{};
    auto json = core::parse_arguments(*header);
    if (!json) return std::move(json).error();
    return *json ? options_from(**json) : FileOptions{};
  }
  const nlohmann::json* options = member(request, "options");
  return options ? options_from(*options) : FileOptions{};
}

Result<std::optional<int>> base_dir_member(const nlohmann::json& options, const char* name) {
  const auto it = options.find(name);
  if (it == options.end() || it->is_null()) return std::optional<int>();
  // Read as the number it is: a code such as 4294967310 must not wrap round to a known one.
  const auto refused = [&] {
    return Error{"unknown or unavailable base directory " + core::short_json(*it)};
  };
  // nlohmann stores a non-negative integer as unsigned, so -1 (a signed integer), 2.0 (a float)
  // and "2" (a string) all land here.
  if (!it->is_number_unsigned()) return refused();  // negative, fractional, or not a number
  const auto code = it->get<std::uint64_t>();
  // Only the range is tested; whether the code names a known folder is settled by check_path's
  // lookup.
  if (code > static_cast<std::uint64_t>(INT_MAX)) return refused();
  return std::optional<int>(static_cast<int>(code));
}

Result<CheckedPath> check_path(const std::string& text, std::optional<int> base_dir, const core::AppFolders& folders,
                               const core::FileScopeGate& scope, const core::Admission* admission) {
  // Lengths first, so that an absurd text is refused before any work proportional to it.
  if (text.size() > 3 * kMaxPathBytes)
    return Error{"path is longer than " + std::to_string(kMaxPathBytes) + " bytes"};
  // A percent escape turns three bytes into one, so only a text over three times the limit is
  // certain to stay too long after decoding; that is why the cap just above is three times
  // kMaxPathBytes.
  auto decoded = path_from_text(text);
  if (!decoded) return std::move(decoded).error();
  const std::string& path_text = *decoded;
  if (path_text.find('\0') != std::string::npos) return Error{"path contains a NUL byte"};
  // Runs on the decoded text, so an escaped ".." inside a file URL is refused too.
  if (has_parent_segment(path_text))
    return Error{"cannot traverse directory, rewrite the path without the use of `../`"};
  if (auto refusal = length_refusal(path_text.size(), names_of(path_text))) return std::move(*refusal);

  std::filesystem::path path(path_text);
  // std::filesystem's "/" keeps only the right side when that side is absolute, so an absolute
  // path given with a baseDir does not use the base folder.
  if (base_dir) {
    const auto base = folders.base(*base_dir);
    if (!base) return Error{"unknown or unavailable base directory " + std::to_string(*base_dir)};
    path = *base / path;
  }
  CheckedPath checked;
  // shown keeps the joined form, with any "//" or "." left in, for answers; a relative path with
  // no base is refused just below.
  checked.shown = path;
  if (!path.is_absolute()) return Error{"forbidden path: " + path.string()};

  // Normal form: "/home//u/./f" becomes "/home/u/f". The lengths are tested again because joining
  // the base folder can push a path that passed the first test over the limit.
  std::vector<std::string> names = names_of(path.native());
  std::string normal;
  for (const auto& name : names) normal += "/" + name;
  if (normal.empty()) normal = "/";
  if (auto refusal = length_refusal(normal.size(), names)) return std::move(*refusal);

  // The root folder itself is never a file command's, whatever a grant above it says.
  if (names.empty() || !scope.admits(normal, admission)) return Error{"forbidden path: " + path.string()};
  checked.path = std::move(normal);
  return checked;
}

}  // namespace qs::services::fs
