// libFuzzer target for the glob matcher. Input: one mode byte, then the pattern and the text
// separated by the first NUL. Besides crashes and hangs it checks that an escaped text is a
// pattern matching exactly that text.
//   fuzz_glob -max_total_time=60 -max_len=256
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access/glob.h"

using qs::access::escape_glob;
using qs::access::Glob;
using qs::access::GlobMode;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const GlobMode mode = (data[0] & 1) ? GlobMode::Text : GlobMode::Path;
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto nul = rest.find('\0');
  const std::string_view pattern = rest.substr(0, nul);
  const std::string_view text = nul == std::string_view::npos ? std::string_view{} : rest.substr(nul + 1);

  if (const auto glob = Glob::compile(pattern, mode)) (void)glob->matches(text);

  const auto exact = Glob::compile(escape_glob(text), mode);
  if (!exact || !exact->matches(text) || exact->matches(std::string(text) + "x")) std::abort();
  return 0;
}
