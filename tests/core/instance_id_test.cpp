// The name under which the running instance of a data folder is found on the session bus: the
// application's identifier for the user's ordinary data folder, one of its own for any other.
#include <gtest/gtest.h>

#include <regex>

#include "platform/platform.h"

namespace qs::platform {
namespace {

const std::filesystem::path kOrdinary = "/home/ann/.local/share/com.vorn.quillstreak";

TEST(InstanceId, IsTheIdentifierForTheOrdinaryDataFolder) {
  EXPECT_EQ(instance_id("com.vorn.quillstreak", kOrdinary, kOrdinary), "com.vorn.quillstreak");
}

TEST(InstanceId, IsTheSameForTheSameFolderAndAnotherForAnother) {
  const std::filesystem::path suite = "/tmp/quillstreak-test-1/.local/share/com.vorn.quillstreak";
  const std::string id = instance_id("com.vorn.quillstreak", suite, kOrdinary);
  // A valid application id: dot-separated elements that start with a letter.
  EXPECT_TRUE(std::regex_match(id, std::regex(R"(com\.vorn\.quillstreak\.f[0-9a-f]{16})"))) << id;
  EXPECT_EQ(instance_id("com.vorn.quillstreak", suite, kOrdinary), id);
  EXPECT_EQ(instance_id("com.vorn.quillstreak", suite, std::nullopt), id);
  EXPECT_NE(instance_id("com.vorn.quillstreak", "/tmp/quillstreak-test-2/.local/share/com.vorn.quillstreak", kOrdinary), id);
  // Without a home the system names, no folder is the ordinary one.
  EXPECT_NE(instance_id("com.vorn.quillstreak", kOrdinary, std::nullopt), "com.vorn.quillstreak");
}

}  // namespace
}  // namespace qs::platform
