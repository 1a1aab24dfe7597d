// The path check judges what the page names by its text, below folders spelled the same way: a
// folder variable with "." or ".." components, or a trailing separator, is normalised just as the
// requested path is, so the page's files stay reachable and nothing else becomes so.
#include "services/fs/path_check.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "access/access_policy.h"

namespace qs::services::fs {
namespace {

struct Case {
  const char* data_home;  // XDG_DATA_HOME
  const char* path;       // as the page names it, below base folder 14
  std::string answer;     // the path admitted, or the refusal
};

TEST(PathCheck, FoldersAndPathsAreComparedInTheSameLexicalForm) {
  const Case cases[] = {
      {"/home/u/sub/../.local/share", "quillstreak/settings.json", "/home/u/.local/share/com.vorn.quillstreak/quillstreak/settings.json"},
      {"/home/u/./.local//share/", "quillstreak/settings.json", "/home/u/.local/share/com.vorn.quillstreak/quillstreak/settings.json"},
      {"/home/u/.local/share", "./quillstreak//settings.json", "/home/u/.local/share/com.vorn.quillstreak/quillstreak/settings.json"},
      {"/home/u/sub/../.local/share", "quillstreak/../../secret.json", "cannot traverse directory, rewrite the path without the use of `../`"},
      {"/home/u/sub/../.local/share", "/home/u/sub/../.local/share/com.vorn.quillstreak/x.json",
       "cannot traverse directory, rewrite the path without the use of `../`"},
      {"/home/u/sub/../.local/share", "webview/localstorage/x",
       "forbidden path: /home/u/.local/share/com.vorn.quillstreak/webview/localstorage/x"},
  };
  for (const auto& c : cases) {
    setenv("XDG_DATA_HOME", c.data_home, 1);
    const core::AppFolders folders("com.vorn.quillstreak");
    const auto policy = access::make_access_policy().value();
    const auto gate = policy->request_gate("quillstreak://localhost");
    const auto scope = policy->file_scope(folders);
    scope->forbid_directory(*folders.web_view_data());
    const auto admission = gate->check("plugin:fs|read_text_file", {"main", "main", "quillstreak://localhost"});
    ASSERT_TRUE(admission);
    const auto checked = check_path(c.path, 14, folders, *scope, admission->get());
    EXPECT_EQ(checked ? checked->path.string() : checked.error().text, c.answer) << c.data_home << " " << c.path;
  }
  unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace qs::services::fs
