// The gates the framework sees: what admitted a request travels with it, so the command scopes
// of the admitting rules bound the file and link checks as the rules say.
#include "access/access_policy.h"

#include <gtest/gtest.h>

#include "fixture_catalog.h"

namespace qs::access {
namespace {

const core::Caller kFromMain{"main", "main", "quillstreak://localhost/index.html"};

std::shared_ptr<const core::AccessPolicy> box_policy() {
  const std::string_view ids[] = {"demo:allow-box-read", "demo:scope-shared"};
  const Grant grant{fixture::main_window, {}, true, {}, ids};
  return make_access_policy(
      AccessRules::assemble(fixture::catalog, resolve_grants(fixture::catalog, std::span(&grant, 1)).value()));
}

TEST(Policy, TheAdmissionCarriesTheCommandScopeToTheFileGate) {
  const auto policy = box_policy();
  const auto gate = policy->request_gate("quillstreak://localhost");
  const auto files = policy->file_scope(core::AppFolders("com.vorn.quillstreak"));
  const auto admitted = gate->check("plugin:demo|read", kFromMain);
  ASSERT_TRUE(admitted);
  ASSERT_TRUE(*admitted);
  EXPECT_TRUE(files->admits("/box/a/b", admitted->get()));
  EXPECT_FALSE(files->admits("/box/secret", admitted->get()));
  EXPECT_FALSE(files->admits("/box/a/b", nullptr));
}

TEST(Policy, ARefusalIsTheRulesText) {
  const auto gate = box_policy()->request_gate("quillstreak://localhost");
  const auto refused = gate->check("plugin:demo|write", kFromMain);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "Command plugin:demo|write not allowed by ACL");
  const auto app_command = gate->check("set_window_colors", kFromMain);
  ASSERT_TRUE(app_command);
  EXPECT_EQ(*app_command, nullptr);
}

}  // namespace
}  // namespace qs::access
