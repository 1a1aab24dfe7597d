// libFuzzer target for what the page can send: the request parser (address, headers, body) and
// then the file service's path check over the parsed request. Besides crashes and hangs it checks
// that an admitted path is the one the scope was asked about, lies below the allowed folder by
// plain names (none empty, "." or "..", none too long), and that what the answers show of it
// holds no ".." segment. fuzz_router_files takes whole requests on to the disk.
//   fuzz_request -max_total_time=60 -max_len=4096
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bridge/ipc_router.h"
#include "services/fs/path_check.h"

namespace {

class RootScope final : public qs::core::FileScopeGate {
 public:
  bool admits(const std::filesystem::path& path, const qs::core::Admission*) const override {
    asked = path;
    return path.native().rfind("/tmp/fuzz-root/", 0) == 0;
  }
  mutable std::filesystem::path asked;
  void allow_file(const std::filesystem::path&) override {}
  void allow_directory(const std::filesystem::path&, bool) override {}
  void forbid_directory(const std::filesystem::path&) override {}
};

}  // namespace

// Input: address, then header value for "path", then header value for "options", then the
// body, separated by NUL bytes; the first byte picks JSON or a raw body.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool raw = data[0] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view parts[4];
  for (auto& part : parts) {
    const auto nul = rest.find('\0');
    part = rest.substr(0, nul);
    rest = nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);
  }
  qs::platform::Headers headers{{"Content-Type", raw ? "application/octet-stream" : "application/json"},
                                {"path", std::string(parts[1])},
                                {"options", std::string(parts[2])}};
  const std::string uri = "quillstreak-ipc://localhost/" + std::string(parts[0]);
  std::vector<std::uint8_t> body(parts[3].begin(), parts[3].end());
  auto parsed = qs::bridge::parse_request(uri, headers, std::move(body));
  if (!parsed) return 0;
  auto* request = &*parsed;

  qs::core::Request call;
  call.command = request->command;
  call.payload = std::move(request->payload);
  call.headers = headers;
  static const qs::core::AppFolders folders("com.vorn.quillstreak");
  static RootScope scope;
  const auto text = qs::services::fs::request_path_text(call);
  const auto options = qs::services::fs::request_options(call);
  if (!text || !options) return 0;
  const auto checked = qs::services::fs::check_path(*text, options->base_dir, folders, scope, nullptr);
  if (checked) {
    const std::string& path = checked->path.native();
    if (checked->path != scope.asked || path.rfind("/tmp/fuzz-root/", 0) != 0) std::abort();
    if (path.size() > qs::services::fs::kMaxPathBytes || path.find('\0') != std::string::npos) std::abort();
    for (const auto& name : std::filesystem::path(path.substr(1))) {
      if (name.empty() || name == "." || name == ".." || name.native().size() > qs::services::fs::kMaxNameBytes)
        std::abort();
    }
    for (const auto& segment : checked->shown)
      if (segment == "..") std::abort();
  }
  return 0;
}
