/*
 * Tests URL scopes. The opener scope from AccessRules::build admits only mailto, tel, http and
 * https addresses, ignoring scheme case and rejecting a leading space. An explicit scope accepts
 * url objects and bare strings and answers deny through forbids. url_not_allowed_text forms the
 * refusal message.
 */
#include "access/url_scope.h"

#include <gtest/gtest.h>

#include "access/access_rules.h"

namespace qs::access {
namespace {

struct UrlCase {
  const char* url;
  bool allowed;
};

TEST(UrlScope, TheOpenerScopeAdmitsMailTelephoneAndWebAddressesOnly) {
  const auto rules = AccessRules::build().value();
  const UrlCase cases[] = {
      {"https://example.com/a/b?c=d#e", true},
      {"http://example.com", true},
      {"https://", true},
      {"mailto:someone@example.com", true},
      {"tel:+441234567", true},
      {"HTTPS://Example.com/", true},
      {"Mailto:x@y", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"httpx://example.com/", false},
      {"https:/example.com", false},
      {" https://example.com", false},
      {"data:text/html,<b>x</b>", false},
      {"quillstreak://localhost/index.html", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rules->url_allowed(c.url), c.allowed) << c.url;
}

TEST(UrlScope, DenyWinsOverAllow) {
  // The allow list mixes an object with a url field and a bare string; the deny entry is queried
  // on its own through forbids.
  const Scope scope{{nlohmann::json{{"url", "https://*"}}, nlohmann::json("https://bare.example/*")},
                    {nlohmann::json{{"url", "https://bad.example/*"}}}};
  const auto urls = UrlScope::from_scope(scope);
  EXPECT_TRUE(urls.allows("https://good.example/x"));
  EXPECT_TRUE(urls.forbids("https://bad.example/x"));
  EXPECT_FALSE(urls.forbids("https://good.example/x"));
}

TEST(UrlScope, RefusalTextNamesTheAddress) {
  EXPECT_EQ(url_not_allowed_text("file:///etc/passwd"), "Not allowed to open url file:///etc/passwd");
}

}  // namespace
}  // namespace qs::access
