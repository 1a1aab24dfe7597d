/*
 * Pins the compiled access catalog. The tests cover the thirteen manifests and their counts, the
 * ordering of every map, the empty description and deny-scope fields, chosen rows' commands and
 * scopes, set members in order, and the single compiled grant. The lookup helpers throw instead of
 * returning null, so a missing row fails its test with its name.
 */
#include "access/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace qs::access {
namespace {

// Bound once at namespace scope; every test reads the same compiled catalog.
const Catalog& catalog = compiled_catalog();

std::vector<std::string> texts(NameList list) { return {list.begin(), list.end()}; }

// Throws with "manifest:id" so that a missing row names itself, instead of being dereferenced as
// null.
const Permission& permission(std::string_view manifest, std::string_view id) {
  const Manifest* m = catalog.find(manifest);
  const Permission* p = m ? m->find_permission(id) : nullptr;
  if (p == nullptr) throw std::runtime_error("no permission " + std::string(manifest) + ":" + std::string(id));
  return *p;
}

const PermissionSet& set(std::string_view manifest, std::string_view id) {
  const Manifest* m = catalog.find(manifest);
  const PermissionSet* s = m ? m->find_set(id) : nullptr;
  if (s == nullptr) throw std::runtime_error("no set " + std::string(manifest) + ":" + std::string(id));
  return *s;
}

// adjacent_find stops at the first neighbours whose later key is not greater, so a duplicate fails
// as well as a step back: ["a", "a"] is not strictly ascending.
template <class Range, class Key>
bool strictly_ascending(const Range& rows, Key key) {
  return std::adjacent_find(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
           return !(key(a) < key(b));
         }) == rows.end();
}

// Expected per manifest: permission count, set count, members of its default set, and the rows
// that pass the pair-row test below.
struct ManifestSize {
  const char* name;
  std::size_t permissions;
  std::size_t sets;
  std::size_t default_members;
  std::size_t pair_rule_rows;
};

TEST(Catalog, HoldsTheThirteenManifestsInByteOrderWithTheirSizes) {
  // The rows must stand in this order, since catalog.manifests is read by index.
  const ManifestSize expected[] = {
      {"core", 0, 0, 9, 0},          {"core:app", 28, 0, 7, 28},      {"core:event", 8, 0, 4, 8},
      {"core:image", 10, 0, 5, 10},  {"core:menu", 44, 0, 22, 44},    {"core:path", 16, 0, 8, 16},
      {"core:resources", 2, 0, 1, 2}, {"core:tray", 22, 0, 11, 22},   {"core:webview", 36, 0, 4, 36},
      {"core:window", 152, 0, 26, 152}, {"dialog", 10, 0, 3, 6},      {"fs", 140, 151, 3, 52},
      {"opener", 7, 0, 3, 6},
  };
  ASSERT_EQ(catalog.manifests.size(), std::size(expected));
  std::size_t permissions = 0, sets = 0, default_sets = 0;
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Manifest& m = catalog.manifests[i];
    SCOPED_TRACE(m.name);
    EXPECT_EQ(m.name, expected[i].name);
    EXPECT_EQ(m.permissions.size(), expected[i].permissions);
    EXPECT_EQ(m.sets.size(), expected[i].sets);
    // ASSERT_NE ends the test on a null default set, so default_sets can only finish at 13, one
    // per manifest.
    ASSERT_NE(m.default_set, nullptr);
    EXPECT_EQ(m.default_set->identifier, "default");
    EXPECT_EQ(m.default_set->members.size(), expected[i].default_members);
    EXPECT_TRUE(m.global_scope_schema.empty());

    // A pair row: "allow-" + c' allowing exactly [c], or "deny-" + c' denying exactly [c].
    std::size_t pair_rows = 0;
    for (const Permission& p : m.permissions) {
      // A row with no allowed commands is judged by its denied list; a row that both allows and
      // denies, or names anything but one command, is not a pair row.
      const auto& list = p.commands_allowed.empty() ? p.commands_denied : p.commands_allowed;
      if (list.size() != 1 || (!p.commands_allowed.empty() && !p.commands_denied.empty())) continue;
      // Underscores become hyphens, so "set_title" must be named "allow-set-title" or
      // "deny-set-title"; a scope on the row also disqualifies it.
      std::string kebab(list[0]);
      std::replace(kebab.begin(), kebab.end(), '_', '-');
      const std::string prefix = p.commands_allowed.empty() ? "deny-" : "allow-";
      pair_rows += p.identifier == prefix + kebab && p.scope_allow.empty();
    }
    // In every core manifest all permissions are pair rows; dialog, fs and opener hold others,
    // such as "allow-confirm" allowing "message".
    EXPECT_EQ(pair_rows, expected[i].pair_rule_rows);

    permissions += m.permissions.size();
    sets += m.sets.size();
    default_sets += m.default_set != nullptr;
  }
  // 475 is the permission column summed: 28+8+10+44+16+2+22+36+152+10+140+7; the 151 sets are all
  // fs's.
  EXPECT_EQ(permissions, 475u);
  EXPECT_EQ(sets, 151u);
  EXPECT_EQ(default_sets, 13u);
}

TEST(Catalog, EveryMapIsOrderedByIdentifierInByteOrder) {
  EXPECT_TRUE(strictly_ascending(catalog.manifests, [](const Manifest& m) { return m.name; }));
  for (const Manifest& m : catalog.manifests) {
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(strictly_ascending(m.permissions, [](const Permission& p) { return p.identifier; }));
    EXPECT_TRUE(strictly_ascending(m.sets, [](const PermissionSet& s) { return s.identifier; }));
  }
}

// Checks that default and named sets have no description and that no permission has a deny scope;
// the global scope schema is checked in the first test.
TEST(Catalog, NoRowHasADescriptionDenyScopeOrSchema) {
  for (const Manifest& m : catalog.manifests) {
    EXPECT_TRUE(m.default_set->description.empty());
    for (const PermissionSet& s : m.sets) EXPECT_TRUE(s.description.empty()) << s.identifier;
    for (const Permission& p : m.permissions) EXPECT_TRUE(p.scope_deny.empty()) << p.identifier;
  }
}

// One expected permission; commands and scope entries are compared as ordered lists, so a
// reordering fails as well.
struct Row {
  const char* manifest;
  const char* id;
  std::vector<std::string> allowed;
  std::vector<std::string> denied;
  std::vector<std::string> scope;
};

TEST(Catalog, RowsKeepTheirCommandsAndScopesInOrder) {
  // Scope entries are compared as exact JSON texts, so a change of spacing or key order in the
  // catalog fails its row.
  const Row rows[] = {
      {"core:window", "allow-set-title", {"set_title"}, {}, {}},
      {"core:window", "deny-set-title", {}, {"set_title"}, {}},
      {"core:app", "allow-hostkit-version", {"hostkit_version"}, {}, {}},
      {"core:app", "deny-hostkit-version", {}, {"hostkit_version"}, {}},
      {"dialog", "allow-confirm", {"message"}, {}, {}},
      {"dialog", "deny-ask", {}, {"message"}, {}},
      {"fs", "allow-read-text-file-lines", {"read_text_file_lines", "read_text_file_lines_next"}, {}, {}},
      {"fs", "allow-read-text-file-lines-next", {"read_text_file_lines_next"}, {}, {}},
      {"fs", "deny-read-text-file-lines", {}, {"read_text_file_lines"}, {}},
      {"fs", "allow-write-file", {"write_file", "open", "write"}, {}, {}},
      {"fs", "create-app-specific-dirs", {"mkdir", "scope-app-index"}, {}, {}},
      {"fs", "read-meta", {"read_dir", "stat", "lstat", "fstat", "exists", "size"}, {}, {}},
      {"fs", "scope", {}, {}, {}},
      {"fs", "scope-appdata", {}, {}, {R"({"path":"$APPDATA"})", R"({"path":"$APPDATA/*"})"}},
      {"fs", "scope-document-index", {}, {}, {R"({"path":"$DOCUMENT"})"}},
      {"fs",
       "scope-app-recursive",
       {},
       {},
       {R"({"path":"$APPCONFIG"})", R"({"path":"$APPCONFIG/**"})", R"({"path":"$APPDATA"})",
        R"({"path":"$APPDATA/**"})", R"({"path":"$APPLOCALDATA"})", R"({"path":"$APPLOCALDATA/**"})",
        R"({"path":"$APPCACHE"})", R"({"path":"$APPCACHE/**"})", R"({"path":"$APPLOG"})",
        R"({"path":"$APPLOG/**"})"}},
      {"opener",
       "allow-default-urls",
       {},
       {},
       {R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})", R"({"url":"https://*"})"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.manifest) + ":" + row.id);
    const Permission& p = permission(row.manifest, row.id);
    EXPECT_EQ(texts(p.commands_allowed), row.allowed);
    EXPECT_EQ(texts(p.commands_denied), row.denied);
    EXPECT_EQ(texts(p.scope_allow), row.scope);
  }
}

TEST(Catalog, SetsAndDefaultSetsKeepTheirMembersInOrder) {
  using L = std::vector<std::string>;
  EXPECT_EQ(texts(set("fs", "allow-appdata-write-recursive").members), (L{"write-all", "scope-appdata-recursive"}));
  EXPECT_EQ(texts(set("fs", "allow-app-meta").members), (L{"read-meta", "scope-app-index"}));
  EXPECT_EQ(texts(set("fs", "allow-video-read").members), (L{"read-all", "scope-video"}));
  EXPECT_EQ(texts(set("fs", "deny-default").members), (L{"deny-webview-data-linux", "deny-webview-data-windows"}));
  EXPECT_EQ(texts(catalog.find("fs")->default_set->members),
            (L{"create-app-specific-dirs", "read-app-specific-dirs-recursive", "deny-default"}));
  EXPECT_EQ(texts(catalog.find("opener")->default_set->members),
            (L{"allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"}));
  EXPECT_EQ(texts(catalog.find("core:app")->default_set->members),
            (L{"allow-version", "allow-name", "allow-hostkit-version", "allow-identifier", "allow-bundle-type",
               "allow-register-listener", "allow-remove-listener"}));
  // The core default set lists the other core manifests' defaults, and this sequence must hold
  // exactly.
  EXPECT_EQ(texts(catalog.find("core")->default_set->members),
            (L{"core:path:default", "core:event:default", "core:window:default", "core:webview:default",
               "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
               "core:tray:default"}));
}

// Exactly one grant: window "main", no webviews, local set with no remote URLs, and eleven
// permission names compared in order.
TEST(Catalog, CompiledGrantIsTheWindowMainsElevenPermissions) {
  const auto grants = compiled_grants();
  ASSERT_EQ(grants.size(), 1u);
  EXPECT_EQ(texts(grants[0].windows), std::vector<std::string>{"main"});
  EXPECT_TRUE(grants[0].webviews.empty());
  EXPECT_TRUE(grants[0].local);
  EXPECT_TRUE(grants[0].remote_urls.empty());
  EXPECT_EQ(texts(grants[0].permissions),
            (std::vector<std::string>{"core:default", "dialog:default", "dialog:allow-save", "fs:default",
                                      "fs:allow-app-read-recursive", "fs:allow-app-write-recursive",
                                      "fs:allow-mkdir", "fs:allow-read-text-file", "fs:allow-write-file",
                                      "fs:allow-write-text-file", "opener:default"}));
}

}  // namespace
}  // namespace qs::access
