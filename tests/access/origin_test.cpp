/*
 * Checks same_origin against a table of page and application addresses. A match needs the same
 * scheme and host, whatever their letter case, and the same effective port, where http's 80 and
 * https's 443 count as no port. User info and path are ignored. Addresses with no authority, a
 * port out of range, or empty strings never match, not even themselves.
 */
#include "access/origin.h"

#include <gtest/gtest.h>

namespace qs::access {
namespace {

struct OriginCase {
  const char* page;
  const char* app;
  bool same;
};

TEST(Origin, ComparesSchemeHostAndPort) {
  const OriginCase cases[] = {
      {"quillstreak://localhost/index.html", "quillstreak://localhost", true},
      {"quillstreak://localhost", "quillstreak://localhost/", true},
      {"QuillStreak://LOCALHOST/x", "quillstreak://localhost", true},
      {"quillstreak://user@localhost/x", "quillstreak://localhost", true},
      {"quillstreak://localhost:1/x", "quillstreak://localhost", false},
      {"quillstreak://localhost.evil.example/", "quillstreak://localhost", false},
      {"quillstreak-ipc://localhost/", "quillstreak://localhost", false},
      {"https://localhost/", "quillstreak://localhost", false},
      {"http://quillstreak.localhost:80/", "http://quillstreak.localhost", true},
      {"https://app.example:443/a", "https://app.example", true},
      {"https://app.example:8443/a", "https://app.example", false},
      {"http://[::1]:8080/", "http://[::1]:8080", true},
      {"http://[::1]/", "http://[::1]:8080", false},
      {"quillstreak:localhost", "quillstreak:localhost", false},
      {"about:blank", "quillstreak://localhost", false},
      {"quillstreak://localhost:99999/", "quillstreak://localhost:99999", false},
      {"", "", false},
  };
  // Streams both addresses into the failure message, so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(same_origin(c.page, c.app), c.same) << c.page << " vs " << c.app;
}

}  // namespace
}  // namespace qs::access
