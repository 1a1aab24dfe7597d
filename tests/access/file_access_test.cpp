/*
 * Tests FileAccess, which decides whether a path may be touched by combining the fs rule scope,
 * expanded against a FolderMap of application folders, with a RuntimeFileScope of grants and
 * forbids made while the app runs. Each FileAccess is built from rules, folders and a runtime
 * scope; grants made after construction are expected to take effect, so the runtime scope has to
 * stay alive as long as the FileAccess. admits() can also be given a Decision's entries so that
 * their command scopes count. The later tests cover listener events, folder variable expansion and
 * the refusal text.
 */
#include "access/file_access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_rules.h"
#include "fixture_catalog.h"

namespace qs::access {
namespace {

const std::string home = "/home/u";
const std::string data = home + "/.local/share/com.vorn.quillstreak";

// Positional folders in the shape of a Linux layout: app data and local data share one folder and
// the log folder lies inside it, so data + "/logs/..." is admitted twice over.
FolderMap linux_folders() {
  return {home + "/.config/com.vorn.quillstreak", data, data, home + "/.cache/com.vorn.quillstreak", data + "/logs"};
}

const std::shared_ptr<const AccessRules>& built() {
  static const auto rules = AccessRules::build().value();
  return rules;
}

struct PathCase {
  std::string path;
  bool admitted;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << c.path; }

// Paths are judged by segment, not by string prefix: folders whose names extend or shorten the
// data folder's name are refused, as are its parent, relative paths and the empty path.
const std::vector<PathCase>& rule_scope_cases() {
  static const std::vector<PathCase> cases = {
      {data + "/quillstreak/settings.json", true},
      {data + "/quillstreak", true},
      {data, true},
      {data + "/", true},
      {data + "/quillstreak/autosave_2024-01-01_ab12.txt", true},
      {data + "/a/b/c/d/e.json", true},
      {data + "/logs/host.log", true},
      {home + "/.config/com.vorn.quillstreak/x", true},
      {home + "/.cache/com.vorn.quillstreak", true},
      {home + "/Documents/quillstreak/settings.json", false},
      {home + "/.local/share/com.vorn.quillstreak-evil/quillstreak/settings.json", false},
      {home + "/.local/share/com.vorn.quillstreakx", false},
      {home + "/.local/share", false},
      {home + "/.local/share/com.vorn.quill", false},
      {"/etc/passwd", false},
      {"/", false},
      // The file service resolves these before asking; the check refuses them all the same.
      {data + "/../../../../etc/passwd", false},
      {data + "/quillstreak/../settings.json", false},
      {data + "/./settings.json", false},
      {data + "//quillstreak/settings.json", false},
      {"quillstreak/settings.json", false},
      {"", false},
  };
  return cases;
}

class RuleScope : public testing::TestWithParam<PathCase> {};

// With an empty runtime scope only the rule scope decides.
TEST_P(RuleScope, AdmitsTheApplicationFoldersAndNothingElse) {
  const RuntimeFileScope runtime;
  const FileAccess files(*built(), linux_folders(), runtime);
  EXPECT_EQ(files.admits(GetParam().path), GetParam().admitted);
}

INSTANTIATE_TEST_SUITE_P(Paths, RuleScope, testing::ValuesIn(rule_scope_cases()));

// Truncates the fs allow list from 20 values to its first 10 and assembles a second rule set; both
// must agree on every case, plus a runtime-granted file, so the second ten add nothing.
TEST(FileAccess, RemovingTheDuplicateFileValuesChangesNoDecision) {
  ResolvedRules once = resolve_grants(compiled_catalog(), compiled_grants()).value();
  auto& allow = once.global_scopes.at("fs").allow;
  ASSERT_EQ(allow.size(), 20u);
  allow.resize(10);
  const auto deduplicated = AccessRules::assemble(compiled_catalog(), std::move(once));

  RuntimeFileScope runtime;
  runtime.allow_file(home + "/Documents/export.docx");
  // Both FileAccess objects read the same runtime scope.
  const FileAccess with_twice(*built(), linux_folders(), runtime);
  const FileAccess with_once(*deduplicated, linux_folders(), runtime);
  auto cases = rule_scope_cases();
  cases.push_back({home + "/Documents/export.docx", true});
  for (const auto& c : cases) {
    EXPECT_EQ(with_twice.admits(c.path), c.admitted) << c.path;
    EXPECT_EQ(with_once.admits(c.path), c.admitted) << c.path;
  }
}

TEST(FileAccess, ARuntimeFileGrantAdmitsExactlyThatPath) {
  RuntimeFileScope runtime;
  const FileAccess files(*built(), linux_folders(), runtime);
  // The name holds [, ], * and ?; it must be taken literally, so the two names the pattern would
  // match if read as a glob ("v" for [v2], "!" for ?) are refused.
  const std::string picked = home + "/Documents/Draft [v2] *final?.docx";
  EXPECT_FALSE(files.admits(picked));
  runtime.allow_file(picked);
  EXPECT_TRUE(files.admits(picked));
  // A file grant covers neither anything below the file, a longer name, nor its folder.
  for (const std::string& other : {home + "/Documents/Draft v final!.docx", home + "/Documents/Draft 2 xfinalx.docx",
                                  home + "/Documents/other.docx", picked + "/inside", picked + ".bak",
                                  home + "/Documents"})
    EXPECT_FALSE(files.admits(other)) << other;
}

TEST(FileAccess, AFolderGrantAdmitsItsEntriesOrEverythingBelow) {
  RuntimeFileScope runtime;
  const FileAccess files(*built(), linux_folders(), runtime);
  // The second argument selects depth: true admits the folder and everything below it, even with a
  // trailing slash in the grant; false admits the folder and its direct entries only.
  runtime.allow_directory("/media/drop/", true);
  runtime.allow_directory("/media/flat", false);
  const PathCase cases[] = {
      {"/media/drop", true},      {"/media/drop/a", true},       {"/media/drop/a/b/c", true},
      {"/media/dropx", false},    {"/media/flat", true},         {"/media/flat/a", true},
      {"/media/flat/a/b", false}, {"/media/flat-other/a", false}, {"/media", false},
  };
  for (const auto& c : cases) EXPECT_EQ(files.admits(c.path), c.admitted) << c.path;
}

// The file is forbidden first and then allowed, and it lies inside the data folder, yet it stays
// refused while its sibling is admitted.
TEST(FileAccess, AForbiddenPathIsRefusedInsideAnAllowedFolder) {
  RuntimeFileScope runtime;
  const FileAccess files(*built(), linux_folders(), runtime);
  runtime.forbid_file(data + "/quillstreak/secret.json");
  runtime.allow_file(data + "/quillstreak/secret.json");
  EXPECT_FALSE(files.admits(data + "/quillstreak/secret.json"));
  EXPECT_TRUE(files.admits(data + "/quillstreak/settings.json"));
}

TEST(FileAccess, FolderNamesWithPatternCharactersMatchOnlyThemselves) {
  const RuntimeFileScope runtime;
  FolderMap folders = linux_folders();
  // The bracket and star in the folder name must be escaped on expansion, so only the literal
  // folder matches, not a1x or a[1]zz.
  folders.app_data = "/home/a[1]*/data";
  const FileAccess files(*built(), folders, runtime);
  EXPECT_TRUE(files.admits("/home/a[1]*/data/quillstreak/settings.json"));
  EXPECT_FALSE(files.admits("/home/a1x/data/quillstreak/settings.json"));
  EXPECT_FALSE(files.admits("/home/a[1]zz/data/quillstreak/settings.json"));
}

// An empty cache folder must not expand to a pattern rooted at /, so /quillstreak/x is refused,
// while the other folders still work.
TEST(FileAccess, AFolderTheSystemCouldNotNameAdmitsNothing) {
  const RuntimeFileScope runtime;
  FolderMap folders = linux_folders();
  folders.app_cache.clear();
  const FileAccess files(*built(), folders, runtime);
  EXPECT_FALSE(files.admits("/quillstreak/x"));
  EXPECT_FALSE(files.admits(home + "/.cache/com.vorn.quillstreak/x"));
  EXPECT_TRUE(files.admits(data + "/x"));
}

TEST(FileAccess, CommandScopesOfTheAdmittingEntriesCount) {
  const std::string_view ids[] = {"demo:allow-box-read", "demo:scope-shared"};
  const Grant grant{fixture::main_window, {}, true, {}, ids};
  const auto rules =
      AccessRules::assemble(fixture::catalog, resolve_grants(fixture::catalog, std::span(&grant, 1)).value());
  const RuntimeFileScope runtime;
  const FileAccess files(*rules, linux_folders(), runtime);
  const Decision d = rules->check("plugin:demo|read", {"main", "main", "quillstreak://localhost/"},
                                  "quillstreak://localhost");
  ASSERT_TRUE(d.admitted());
  EXPECT_TRUE(files.admits("/box/a/b", d.entries));
  EXPECT_FALSE(files.admits("/box/a/b"));
  EXPECT_FALSE(files.admits("/box/secret", d.entries));
  // The service's global scope ("demo" here is not "fs") never reaches the file check.
  EXPECT_FALSE(files.admits("/shared/x", d.entries));
}

// The rule scope and the runtime grants together, each path judged by its text.
TEST(FileAccess, APathIsAdmittedByTheRulesOrByAGrant) {
  RuntimeFileScope runtime;
  runtime.allow_file(home + "/Documents/story.docx");
  runtime.allow_directory(home + "/dropped", true);
  // A non-recursive runtime folder inside the data folder changes nothing here, since the rule
  // scope already admits all of it.
  runtime.allow_directory(data + "/quillstreak/drop", false);
  const FileAccess files(*built(), linux_folders(), runtime);
  const std::pair<std::string, bool> cases[] = {
      {data + "/quillstreak/settings.json", true},
      {data, true},
      {data + "/logs/x.log", true},
      {home + "/Documents/story.docx", true},
      {home + "/dropped/a/b.txt", true},
      {home + "/dropped", true},
      {data + "/quillstreak/drop/x", true},
      {home + "/Documents/other.docx", false},
      {home + "/Documents", false},
      {home + "/.local/share", false},
      {"/etc/passwd", false},
  };
  for (const auto& [path, admitted] : cases) EXPECT_EQ(files.admits(path), admitted) << path;
}

// A recursive forbid under the data folder refuses the folder and everything below it, including a
// spelling with a doubled slash, while the rest of the data folder stays admitted.
TEST(FileAccess, AForbiddenFolderBelowAnAllowedOneStaysForbidden) {
  RuntimeFileScope runtime;
  runtime.forbid_directory(data + "/webview", true);
  const FileAccess files(*built(), linux_folders(), runtime);
  EXPECT_TRUE(files.admits(data + "/quillstreak/settings.json"));
  for (const std::string& path : {data + "/webview", data + "/webview/localstorage/x.sqlite3", data + "//webview/x"})
    EXPECT_FALSE(files.admits(path)) << path;
}

// The listener is called for each grant, including a repeated one, and at that moment the path
// already reads as allowed; after unlisten no more calls arrive.
TEST(FileAccess, GrantsAreAnnouncedAndListenersMayReadTheScope) {
  RuntimeFileScope runtime;
  std::vector<std::string> heard;
  const auto id = runtime.listen([&](const RuntimeFileScope::Event& e) {
    EXPECT_EQ(e.change, RuntimeFileScope::Change::Allowed);
    EXPECT_TRUE(runtime.is_allowed(e.path.native()));
    heard.push_back(e.path.native());
  });
  runtime.allow_file("/x/a.txt");
  runtime.allow_file("/x/a.txt");
  runtime.unlisten(id);
  runtime.allow_file("/x/b.txt");
  EXPECT_EQ(heard, (std::vector<std::string>{"/x/a.txt", "/x/a.txt"}));
}

struct ExpandCase {
  const char* pattern;
  const char* data_folder;
  std::optional<std::string> expanded;
};

TEST(FileAccess, FolderVariablesExpandToEscapedFolders) {
  const ExpandCase cases[] = {
      {"$APPDATA/**", "/d/app", "/d/app/**"},
      {"$APPDATA", "/d/app/", "/d/app"},
      {"$APPDATA/**", "/", "/**"},
      {"$APPDATA", "/d/[x]", "/d/\\[x\\]"},
      {"$APPLOG/**", "/d/app", data + "/logs/**"},
      {"$APPLOCALDATA", "/d/app", data},
      {"$DOCUMENT/**", "/d/app", std::nullopt},
      {"$APPDATAX", "/d/app", std::nullopt},
      {"/abs/*", "/d/app", "/abs/*"},
  };
  for (const auto& c : cases) {
    FolderMap folders = linux_folders();
    folders.app_data = c.data_folder;
    EXPECT_EQ(expand_folder_variable(c.pattern, folders), c.expanded) << c.pattern << " with " << c.data_folder;
  }
}

// The refusal text is "forbidden path: " followed by the path as given.
TEST(FileAccess, RefusalTextNamesThePath) {
  EXPECT_EQ(forbidden_path_text("/home/u/Documents/quillstreak/settings.json"),
            "forbidden path: /home/u/Documents/quillstreak/settings.json");
}

}  // namespace
}  // namespace qs::access
