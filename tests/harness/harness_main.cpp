// Every harness test program runs in a temporary home of its own, made before anything asks for
// the user's folders, and removed at the end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "harness/host_harness.h"

namespace qs::testing {
namespace {
std::filesystem::path g_home;
}
const std::filesystem::path& test_home() { return g_home; }
}  // namespace qs::testing

int main(int argc, char** argv) {
  char pattern[] = "/tmp/quillstreak-test-XXXXXX";
  const char* home = mkdtemp(pattern);
  if (!home) return 1;
  qs::testing::g_home = home;
  setenv("HOME", home, 1);
  setenv("XDG_DATA_HOME", (qs::testing::g_home / ".local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (qs::testing::g_home / ".config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (qs::testing::g_home / ".cache").c_str(), 1);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(qs::testing::g_home, ec);
  return result;
}
