// libFuzzer target for what the page can send: the request parser (address, headers, body) and
// then the file service's path check over the parsed request. Besides crashes and hangs it checks
// that an admitted path never contains a ".." segment and always lies below the allowed root.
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
    const std::string p = path.string();
    return p.rfind("/tmp/fuzz-root/", 0) == 0;
  }
  void allow_file(const std::filesystem::path&) override {}
  void allow_directory(const std::filesystem::path&, bool) override {}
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
  const auto body = std::span(reinterpret_cast<const std::uint8_t*>(parts[3].data()), parts[3].size());
  auto parsed = qs::bridge::parse_request(uri, headers, body);
  if (!parsed) return 0;
  auto* request = &*parsed;

  qs::core::Request call;
  call.command = request->command;
  call.payload = std::move(request->payload);
  call.headers = headers;
  static const qs::core::AppFolders folders("com.vorn.quillstreak");
  static RootScope scope;
  const auto checked = qs::services::fs::check_path(call, folders, scope);
  if (checked) {
    const auto* ok = &*checked;
    const std::string resolved = ok->resolved.string();
    if (resolved.rfind("/tmp/fuzz-root/", 0) != 0) std::abort();
    for (const auto& segment : ok->requested)
      if (segment == "..") std::abort();
  }
  return 0;
}
