/*
 * Tests how AccessRules decides whether a caller may run a named command. rules() builds the
 * compiled rule set once and shares it across tests, and fixture_rules() assembles rules from the
 * small fixture catalog for the cases the compiled one lacks: denials, command scopes and remote
 * pages. Each check takes a command name, a Caller made of two labels and a page origin, and the
 * app's own address. It returns a Decision whose admitted(), entries and refusal are compared
 * against the hand-written key list in expected_rules.h. The last tests cover how scopes are
 * converted and shared, and how command names are split.
 */
#include "access/access_rules.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/command_name.h"
#include "expected_rules.h"
#include "fixture_catalog.h"

namespace qs::access {
namespace {

constexpr std::string_view app_address = "quillstreak://localhost";
const Caller from_main{"main", "main", "quillstreak://localhost/index.html"};

// Every refused Decision is expected to carry exactly this text, e.g. refusal("plugin:fs|size")
// gives "Command plugin:fs|size not allowed by ACL".
std::string refusal(std::string_view command) { return "Command " + std::string(command) + " not allowed by ACL"; }

// The function-local static builds the compiled rules on first use only; every later call returns
// the same object.
const AccessRules& rules() {
  static const auto built = AccessRules::build().value();
  return *built;
}

// Grants the listed permission ids to the window named in fixture::main_window, with remote as its
// remote page patterns; app_manifest is passed through to assemble.
std::shared_ptr<const AccessRules> fixture_rules(std::vector<std::string_view> ids, NameList remote = {},
                                                 bool app_manifest = false) {
  // The one-element span points at this local, which lives until resolve_grants has returned.
  const Grant grant{fixture::main_window, {}, true, remote, ids};
  return AccessRules::assemble(fixture::catalog, resolve_grants(fixture::catalog, std::span(&grant, 1)).value(),
                               app_manifest);
}

// A refusal must have no entries and must carry the text; the ASSERT stops the test before refusal
// is dereferenced when it is empty.
void expect_refused(const Decision& d, std::string_view command) {
  EXPECT_FALSE(d.admitted()) << command;
  EXPECT_TRUE(d.entries.empty()) << command;
  ASSERT_TRUE(d.refusal) << command;
  EXPECT_EQ(d.refusal->text, refusal(command));
}

// Baseline of the compiled rules: 119 allowed keys, which is the sum of the per-service lists in
// expected_rules.h (7+3+4+26+5+22+2+8+1+11+4+26), no denials, no command scopes and two services
// with a global scope.
TEST(Check, BuiltRulesAreTheWindowsRules) {
  EXPECT_EQ(rules().catalog().manifests.size(), 13u);
  EXPECT_EQ(rules().allowed().size(), 119u);
  EXPECT_TRUE(rules().denied().empty());
  EXPECT_TRUE(rules().command_scopes().empty());
  EXPECT_EQ(rules().global_scopes().size(), 2u);
  // With no application manifest, app commands without a "plugin:" prefix need no key, which the
  // window and origin tests below rely on.
  EXPECT_FALSE(rules().has_app_manifest());
}

// The entry count must match as well as admission, e.g. plugin:fs|mkdir is expected to be admitted
// by 3 entries.
TEST(Check, EveryKeyOfTheWindowIsAdmittedWithItsEntries) {
  for (const auto& [key, count] : testing_data::expected_main_keys()) {
    const Decision d = rules().check(key, from_main, app_address);
    EXPECT_TRUE(d.admitted()) << key;
    EXPECT_EQ(d.entries.size(), count) << key;
    EXPECT_FALSE(d.refusal) << key;
  }
}

// Collects every command the catalog lists as allowed or denied under any permission and keeps
// those the window was not granted.
TEST(Check, EveryCatalogCommandWithoutAKeyIsRefused) {
  const auto granted = testing_data::expected_main_keys();
  std::set<std::string> refused;
  for (const Manifest& m : rules().catalog().manifests)
    for (const Permission& p : m.permissions)
      for (const NameList list : {p.commands_allowed, p.commands_denied})
        for (const auto command : list) {
          // Keys take the form plugin:<service>|<command>, the same form expected_main_keys()
          // builds.
          std::string key = "plugin:" + std::string(m.service_name()) + "|" + std::string(command);
          if (!granted.contains(key)) refused.insert(std::move(key));
        }
  for (const char* named : {"plugin:fs|size", "plugin:opener|open_path", "plugin:window|set_title",
                            "plugin:fs|start_accessing_security_scoped_resource", "plugin:app|app_hide"})
    EXPECT_TRUE(refused.contains(named)) << named;
  // 194 catalog keys minus the 119 granted ones leaves 75 that must all be refused.
  EXPECT_EQ(refused.size(), 194u - 119u);  // the catalog names 194 distinct command keys
  for (const auto& key : refused) expect_refused(rules().check(key, from_main, app_address), key);
}

// Matching is exact: a change of case, trailing space or newline, a missing or extra segment, or
// an unknown service each make the name refused; plugin:dialog|confirm is a real catalog command
// that is simply not granted.
TEST(Check, NamesThatAreNotKeysExactlyAreRefused) {
  for (const std::string_view name :
       {"plugin:dialog|confirm", "plugin:fs|Mkdir", "plugin:fs|mkdir ", "plugin:FS|mkdir", "plugin:fs",
        "plugin:fs|", "plugin:", "plugin:fs|mkdir|x", "plugin:nosuch|x", "plugin:fs|read_text_file\n"})
    expect_refused(rules().check(name, from_main, app_address), name);
}

// Window labels are compared exactly, so "Main", "main2" and an empty label get no service
// command, while the app command stays admitted because there is no app manifest.
TEST(Check, AnotherWindowIsRefusedForEveryServiceCommand) {
  for (const std::string_view window : {"settings", "Main", "main2", ""}) {
    const Caller caller{std::string(window), "main", from_main.origin};
    for (const auto& [key, count] : testing_data::expected_main_keys())
      expect_refused(rules().check(key, caller, app_address), key);
    EXPECT_TRUE(rules().check("set_window_colors", caller, app_address).admitted());
  }
}

// A different scheme, host or port, a non-hierarchical URL or an empty origin counts as remote;
// service commands are refused, but the app command is admitted with no entries.
TEST(Check, ARemoteOriginIsRefusedForEveryServiceCommandButNotForAppCommands) {
  for (const std::string_view url :
       {"https://evil.example/", "http://localhost/", "quillstreak://localhost:8080/", "quillstreak://other/",
        "quillstreak-ipc://localhost/", "about:blank", "data:text/html,hi", ""}) {
    const Caller caller{"main", "main", std::string(url)};
    for (const auto& [key, count] : testing_data::expected_main_keys())
      expect_refused(rules().check(key, caller, app_address), key);
    const Decision colors = rules().check("set_window_colors", caller, app_address);
    EXPECT_TRUE(colors.admitted()) << url;
    EXPECT_TRUE(colors.entries.empty());
  }
}

// The scheme and host are expected to match case-insensitively, and any path, query or fragment is
// ignored.
TEST(Check, LocalPagesAreRecognisedByOriginAlone) {
  for (const std::string_view url : {"quillstreak://localhost", "quillstreak://localhost/", "QUILLSTREAK://LocalHost/x?y#z"})
    EXPECT_TRUE(rules().check("plugin:fs|mkdir", {"main", "main", std::string(url)}, app_address).admitted()) << url;
}

// Scope names appear in the fs command list, so check admits them like any other command, each
// with one entry.
TEST(Check, ScopeNamesListedAsCommandsPassTheRules) {
  for (const std::string_view name : {"plugin:fs|scope-app-index", "plugin:fs|scope-app-recursive"}) {
    const Decision d = rules().check(name, from_main, app_address);
    EXPECT_TRUE(d.admitted()) << name;
    EXPECT_EQ(d.entries.size(), 1u) << name;
  }
}

// The channel data command is admitted for an unknown window and a remote origin, both in the
// compiled rules and in a fixture with an app manifest and no grants at all.
TEST(Check, ChannelDataIsNeverRefused) {
  const Caller stranger{"other", "other", "https://evil.example/"};
  EXPECT_TRUE(rules().check(kChannelDataCommand, stranger, app_address).admitted());
  EXPECT_TRUE(fixture_rules({}, {}, true)->check(kChannelDataCommand, stranger, app_address).admitted());
}

// Setting the app manifest flag is the only difference between the two rule sets; with it,
// set_window_colors has no key and is refused.
TEST(Check, WithAnApplicationManifestAppCommandsNeedAKeyToo) {
  const auto with_manifest = fixture_rules({"demo:allow-ping"}, {}, true);
  expect_refused(with_manifest->check("set_window_colors", from_main, app_address), "set_window_colors");
  EXPECT_TRUE(fixture_rules({"demo:allow-ping"})->check("set_window_colors", from_main, app_address).admitted());
}

// Granting both the allow and the deny permission for ping refuses it, so a denial outweighs an
// allowance.
TEST(Check, ADeniedKeyIsRefusedEvenWhenAllowed) {
  const auto both = fixture_rules({"demo:allow-ping", "demo:deny-ping"});
  expect_refused(both->check("plugin:demo|ping", from_main, app_address), "plugin:demo|ping");
  EXPECT_TRUE(fixture_rules({"demo:allow-ping"})->check("plugin:demo|ping", from_main, app_address).admitted());
}

// The entry admitting a page that matches the remote pattern carries remote_url, the local page's
// entry does not, and an origin matching neither is refused.
TEST(Check, RemoteEntriesAdmitOnlyTheirOwnPages) {
  const std::string_view remote[] = {"https://trusted.example/*"};
  const auto r = fixture_rules({"demo:allow-ping"}, remote);
  const Decision trusted = r->check("plugin:demo|ping", {"main", "main", "https://trusted.example/app"}, app_address);
  ASSERT_TRUE(trusted.admitted());
  ASSERT_EQ(trusted.entries.size(), 1u);
  EXPECT_TRUE(trusted.entries[0]->remote_url);
  const Decision local = r->check("plugin:demo|ping", from_main, app_address);
  ASSERT_EQ(local.entries.size(), 1u);
  EXPECT_FALSE(local.entries[0]->remote_url);
  expect_refused(r->check("plugin:demo|ping", {"main", "main", "https://other.example/"}, app_address),
                 "plugin:demo|ping");
}

// The entry's scope_id must name a scope held in command_scopes().
TEST(Check, AdmittingEntriesCarryTheirCommandScope) {
  const auto r = fixture_rules({"demo:allow-box-read"});
  const Decision d = r->check("plugin:demo|read", from_main, app_address);
  ASSERT_EQ(d.entries.size(), 1u);
  ASSERT_TRUE(d.entries[0]->scope_id);
  EXPECT_TRUE(r->command_scopes().contains(*d.entries[0]->scope_id));
}

// Counts how often a scope is converted; the counter is atomic because several threads convert at
// once in the test below.
struct CountingEntry {
  static inline std::atomic<int> conversions{0};
  std::size_t values;
  static CountingEntry from_scope(const Scope& s) {
    ++conversions;
    return {s.allow.size()};
  }
};

// Eight threads ask for the fs global scope at once; exactly one conversion is expected and every
// thread must receive the same pointer.
TEST(Check, AServicesGlobalScopeIsConvertedOnceAndShared) {
  const auto r = AccessRules::build().value();
  CountingEntry::conversions = 0;
  std::vector<std::shared_ptr<const CountingEntry>> seen(8);
  std::vector<std::thread> threads;
  for (auto& slot : seen) threads.emplace_back([&] { slot = r->global_scope_as<CountingEntry>("fs"); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(CountingEntry::conversions, 1);
  for (const auto& s : seen) {
    ASSERT_EQ(s, seen[0]);
    // 20 is the size of the fs global scope's allow list, which the file access test treats as the
    // ten folder values listed twice.
    EXPECT_EQ(s->values, 20u);
  }
  // dialog has no global scope, and the compiled rules hold no command scopes at all, so id 1 is
  // expected to yield nullptr.
  EXPECT_EQ(r->global_scope_as<CountingEntry>("dialog"), nullptr);
  EXPECT_EQ(r->command_scope_as<CountingEntry>(1), nullptr);
}

struct SplitCase {
  std::string_view name;
  bool is_service;
  std::string_view service;
  std::string_view command;
};

// Only the exact lowercase "plugin:" prefix marks a service command; the name is split at the
// first bar, so "a|b" stays whole and a name with no bar has an empty command.
TEST(Check, SplitsServiceCommandsAtTheFirstBar) {
  const SplitCase cases[] = {
      {"plugin:fs|write_file", true, "fs", "write_file"}, {"plugin:fs|a|b", true, "fs", "a|b"},
      {"plugin:fs", true, "fs", ""},                      {"set_window_colors", false, "", "set_window_colors"},
      {"Plugin:fs|x", false, "", "Plugin:fs|x"},          {"plugin:|x", true, "", "x"},
  };
  for (const auto& c : cases) {
    const auto split = core::parse_command_name(c.name);
    EXPECT_EQ(split.names_service, c.is_service) << c.name;
    EXPECT_EQ(split.service, c.service) << c.name;
    EXPECT_EQ(split.command, c.command) << c.name;
  }
}

}  // namespace
}  // namespace qs::access
