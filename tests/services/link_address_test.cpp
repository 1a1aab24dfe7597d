// The link opener's check of an address: what browsers write out passes, and line breaks,
// absurd lengths and addresses that are not URLs do not.
#include "services/opener/link_address.h"

#include <gtest/gtest.h>

#include <string>

namespace qs::services::opener {
namespace {

// Each address must get back a value that tests false, which is what check_link_address answers
// when it accepts.
TEST(LinkAddress, WhatBrowsersWriteOutPasses) {
  // An upper-case scheme, a bracketed IPv6 host with a port, and mailto or tel without a host all
  // pass. The 20-byte prefix plus 16000 x's makes 16020 bytes, under the 16384 limit the refusals
  // name.
  const std::string passing[] = {"https://example.com/", "https://example.com/a|b^c?q=1#top", "http://[::1]:8080/x",
                                 "https://user@example.com/", "mailto:a@b.example?subject=Hi%20there",
                                 "tel:+1 555 0100", "HTTPS://EXAMPLE.COM/", "https://example.com/" + std::string(16000, 'x')};
  for (const auto& url : passing)
    EXPECT_FALSE(check_link_address(url)) << url;
}

TEST(LinkAddress, OthersAreRefusedWithTheirReason) {
  // Each pair holds an address and its exact refusal text. Here the prefix plus 16400 x's makes
  // 16420 bytes, over that limit.
  const std::pair<std::string, std::string> cases[] = {
      {"https://example.com/\nX: 1", "invalid url: it holds a control character or a non-ASCII byte"},
      {"https://example.com/\x7F", "invalid url: it holds a control character or a non-ASCII byte"},
      {"https://ex\xC3\xA4mple.com/", "invalid url: it holds a control character or a non-ASCII byte"},
      {"https://example.com/" + std::string(16400, 'x'), "invalid url: longer than 16384 bytes"},
      {"example.com/page", "invalid url: no scheme"},
      {"1http://example.com", "invalid url: no scheme"},
      {":x", "invalid url: no scheme"},
      {"https://example.com/%4", "invalid url: a broken percent escape"},
      {"https://example.com/%zz", "invalid url: a broken percent escape"},
      {"https:example.com", "invalid url: no host"},
      {"https://", "invalid url: no host"},
      {"http://user@:80/", "invalid url: no host"},
  };
  for (const auto& [url, text] : cases) {
    const auto refusal = check_link_address(url);
    // ASSERT ends the test at the first address that passes, because the next line reads
    // refusal->text.
    ASSERT_TRUE(refusal) << url;
    EXPECT_EQ(refusal->text, text) << url;
  }
}

}  // namespace
}  // namespace qs::services::opener
