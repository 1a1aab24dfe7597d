/*
 * Tests resolve_grants, which turns grants naming permissions into ResolvedRules. Allowed and
 * denied maps go from command key to one entry per match. Global scopes are keyed by manifest, and
 * command scopes are reached through an entry's scope_id. Single-permission cases go through the
 * local resolve helper over the compiled or fixture catalog. The full compiled grants are compared
 * against expected_main_keys, and malformed grants must come back as errors with their exact text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "access/rules_model.h"
#include "expected_rules.h"
#include "fixture_catalog.h"

namespace qs::access {
namespace {

// Wraps the identifiers in a single grant built on fixture::main_window, with the other list
// fields empty and the flag true, so each test varies only the permission identifiers.
Result<ResolvedRules> resolve(const Catalog& catalog, std::vector<std::string_view> ids) {
  const Grant grant{fixture::main_window, {}, true, {}, ids};
  return resolve_grants(catalog, std::span(&grant, 1));
}

// Defaults to the compiled catalog; tests that need the demo permissions pass fixture::catalog
// explicitly.
Result<ResolvedRules> resolve(std::vector<std::string_view> ids) { return resolve(compiled_catalog(), std::move(ids)); }

// Lists keys in the map's iteration order; the expected vectors below are written sorted, so they
// rely on the map iterating by key.
std::vector<std::string> keys(const CommandMap& map) {
  std::vector<std::string> out;
  for (const auto& [key, entries] : map) out.push_back(key);
  return out;
}

// Serialises each scope value with dump, so scope contents compare as JSON text such as
// {"path":"$APPDATA"}.
std::vector<std::string> dumped(const std::vector<nlohmann::json>& values) {
  std::vector<std::string> out;
  for (const auto& v : values) out.push_back(v.dump());
  return out;
}

// fs:default gives nine keys, each from a single entry: mkdir, six read commands, and two
// scope-app names that appear as keys in their own right. It contributes no global scope.
TEST(Resolve, FsDefaultGrantsMkdirTheSixReadCommandsAndTheTwoScopeNamesButNoScope) {
  const auto rules = *resolve({"fs:default"});
  EXPECT_EQ(keys(rules.allowed),
            (std::vector<std::string>{"plugin:fs|exists", "plugin:fs|mkdir", "plugin:fs|read_dir",
                                      "plugin:fs|read_file", "plugin:fs|read_text_file",
                                      "plugin:fs|read_text_file_lines", "plugin:fs|read_text_file_lines_next",
                                      "plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive"}));
  for (const auto& [key, entries] : rules.allowed) EXPECT_EQ(entries.size(), 1u) << key;
  EXPECT_TRUE(rules.global_scopes.empty());
  EXPECT_TRUE(rules.denied.empty());
}

// The identifier dialog:allow-confirm maps to plugin:dialog|message and not to
// plugin:dialog|confirm, so this pins the catalog's mapping rather than the identifier's wording.
TEST(Resolve, DialogAllowConfirmGrantsMessageNotConfirm) {
  const auto rules = *resolve({"dialog:allow-confirm"});
  EXPECT_EQ(keys(rules.allowed), std::vector<std::string>{"plugin:dialog|message"});
}

TEST(Resolve, AppDataWriteRecursiveGivesTheTenWriteCommandsAndTwoScopeValues) {
  const auto rules = *resolve({"fs:allow-appdata-write-recursive"});
  EXPECT_EQ(keys(rules.allowed),
            (std::vector<std::string>{"plugin:fs|copy_file", "plugin:fs|create", "plugin:fs|ftruncate",
                                      "plugin:fs|mkdir", "plugin:fs|remove", "plugin:fs|rename",
                                      "plugin:fs|truncate", "plugin:fs|write", "plugin:fs|write_file",
                                      "plugin:fs|write_text_file"}));
  // Both path patterns land in the single fs global scope: the folder itself and everything
  // beneath it, with nothing denied.
  ASSERT_EQ(rules.global_scopes.size(), 1u);
  const Scope& fs = rules.global_scopes.at("fs");
  EXPECT_EQ(dumped(fs.allow), (std::vector<std::string>{R"({"path":"$APPDATA"})", R"({"path":"$APPDATA/**"})"}));
  EXPECT_TRUE(fs.deny.empty());
}

TEST(Resolve, CoreDefaultGivesTheEightyEightBuiltInKeys) {
  const auto rules = *resolve({"core:default"});
  // The expectation is the full main-window list minus the dialog, fs and opener plugin keys; the
  // check for 88 guards the filtered list itself.
  std::vector<std::string> expected;
  for (const auto& [key, count] : testing_data::expected_main_keys())
    if (!key.starts_with("plugin:dialog|") && !key.starts_with("plugin:fs|") && !key.starts_with("plugin:opener|"))
      expected.push_back(key);
  ASSERT_EQ(expected.size(), 88u);
  EXPECT_EQ(keys(rules.allowed), expected);
  for (const auto& [key, entries] : rules.allowed) EXPECT_EQ(entries.size(), 1u) << key;
  EXPECT_TRUE(rules.global_scopes.empty());
  // core:default brings no scope of either kind.
  EXPECT_TRUE(rules.command_scopes.empty());
}

// Every entry from the compiled grants must be a plain window rule for main: no remote address, no
// webview list and no command scope.
TEST(Resolve, CompiledGrantYieldsExactlyTheWindowRules) {
  const auto rules = *resolve_grants(compiled_catalog(), compiled_grants());
  std::map<std::string, std::size_t> counts;
  std::size_t entries = 0;
  for (const auto& [key, list] : rules.allowed) {
    counts[key] = list.size();
    entries += list.size();
    for (const RuleEntry& e : list) {
      EXPECT_FALSE(e.remote_url) << key;
      ASSERT_EQ(e.windows.size(), 1u) << key;
      EXPECT_EQ(e.windows[0].pattern(), "main");
      EXPECT_TRUE(e.webviews.empty()) << key;
      EXPECT_FALSE(e.scope_id) << key;
    }
  }
  // 119 distinct keys hold 133 entries, so some keys are reached by more than one permission; each
  // key's count must equal expected_main_keys.
  EXPECT_EQ(counts, testing_data::expected_main_keys());
  EXPECT_EQ(rules.allowed.size(), 119u);
  EXPECT_EQ(entries, 133u);
  EXPECT_TRUE(rules.denied.empty());
  EXPECT_TRUE(rules.command_scopes.empty());

  ASSERT_EQ(rules.global_scopes.size(), 2u);
  EXPECT_EQ(rules.global_scopes.begin()->first, "fs");
  const auto& once = testing_data::expected_app_folder_values();
  // The app-folder values appear twice, in order, because two permissions contribute them and
  // duplicates are kept rather than merged.
  auto twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(dumped(rules.global_scopes.at("fs").allow), twice);
  EXPECT_TRUE(rules.global_scopes.at("fs").deny.empty());
  // The opener scope allows exactly the mail, telephone, http and https patterns, in this order.
  EXPECT_EQ(dumped(rules.global_scopes.at("opener").allow),
            (std::vector<std::string>{R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})",
                                      R"({"url":"https://*"})"}));
  EXPECT_TRUE(rules.global_scopes.at("opener").deny.empty());
}

// Deny permissions fill only the denied map; dialog:deny-confirm denies plugin:dialog|message,
// matching the allow case above.
TEST(Resolve, DenyingPermissionsFillTheDeniedMap) {
  const auto rules = *resolve({"core:window:deny-set-title", "dialog:deny-confirm"});
  EXPECT_TRUE(rules.allowed.empty());
  EXPECT_EQ(keys(rules.denied), (std::vector<std::string>{"plugin:dialog|message", "plugin:window|set_title"}));
}

// demo:twice together with demo:default yields three ping entries, so repeated inclusions of a
// member each count rather than collapsing into one.
TEST(Resolve, ARepeatedMemberAddsOneEntryPerGrant) {
  const auto rules = *resolve(fixture::catalog, {"demo:twice", "demo:default"});
  EXPECT_EQ(rules.allowed.at("plugin:demo|ping").size(), 3u);
}

// A scope on a permission that also lists commands is stored as a command scope and linked from
// that permission's entry by scope_id. The demo global scope still receives its two allow values.
TEST(Resolve, ScopeOfAPermissionWithCommandsBecomesACommandScope) {
  const auto rules = *resolve(fixture::catalog, {"demo:allow-box-read", "demo:scope-shared"});
  const auto& entries = rules.allowed.at("plugin:demo|read");
  ASSERT_EQ(entries.size(), 1u);
  ASSERT_TRUE(entries[0].scope_id);
  const Scope& scope = rules.command_scopes.at(*entries[0].scope_id);
  EXPECT_EQ(dumped(scope.allow), std::vector<std::string>{R"({"path":"/box/**"})"});
  EXPECT_EQ(dumped(scope.deny), std::vector<std::string>{R"({"path":"/box/secret"})"});
  EXPECT_EQ(rules.global_scopes.at("demo").allow.size(), 2u);
}

// One entry is for local pages with no remote_url, then one per remote pattern, in the order
// given.
TEST(Resolve, RemoteUrlsAddOneEntryEach) {
  const std::string_view remote[] = {"https://a.example/*", "https://b.example/*"};
  const std::string_view ids[] = {"demo:allow-ping"};
  const Grant grant{fixture::main_window, {}, true, remote, ids};
  const auto rules = *resolve_grants(fixture::catalog, std::span(&grant, 1));
  const auto& entries = rules.allowed.at("plugin:demo|ping");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].remote_url);
  EXPECT_EQ(entries[1].remote_url->pattern(), "https://a.example/*");
  EXPECT_EQ(entries[2].remote_url->pattern(), "https://b.example/*");
}

// Each bad identifier must fail with exactly this text: an unknown permission, an identifier
// without the manifest:identifier form, an unknown manifest, and an unknown core window
// permission.
TEST(Resolve, GrantsThatNameNothingAreRefused) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"fs:allow-nothing", "\"fs:allow-nothing\" names nothing"},
      {"fs", "grant \"fs\" needs the form manifest:identifier"},
      {"nosuch:default", "\"nosuch:default\" names no manifest"},
      {"core:window:allow-fly", "\"core:window:allow-fly\" names nothing"}};
  for (const auto& [bad, text] : cases) {
    const auto rules = resolve({bad});
    ASSERT_FALSE(rules) << bad;
    EXPECT_EQ(rules.error().text, text);
  }
  // A permission set that includes itself must be refused; only the phrase is checked, not the
  // whole message.
  const auto loop = resolve(fixture::catalog, {"demo:loop-a"});
  ASSERT_FALSE(loop);
  EXPECT_NE(loop.error().text.find("contains itself"), std::string::npos) << loop.error().text;
}

// An unparsable window label pattern in the grant fails the whole resolution instead of being
// skipped.
TEST(Resolve, ALabelPatternThatDoesNotParseStopsTheBuild) {
  const std::string_view windows[] = {"main["};
  const std::string_view ids[] = {"demo:allow-ping"};
  const Grant grant{windows, {}, true, {}, ids};
  const auto rules = resolve_grants(fixture::catalog, std::span(&grant, 1));
  ASSERT_FALSE(rules);
  EXPECT_EQ(rules.error().text, "label pattern \"main[\" does not parse");
}

}  // namespace
}  // namespace qs::access
