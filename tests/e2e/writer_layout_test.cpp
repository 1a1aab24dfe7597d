// The writer's own way of keeping the files, through the release executable and its real page:
// the data folder as a link into a sync folder, settings.json as a link into a dotfiles folder,
// sessions.json with a second name, exports over a link and over a file with a second name (the
// real save dialog, "Replace" confirmed), a data folder variable spelled with "." and "..", and a
// settings file its owner made read-only. Everything lands where the writer's layout says, and
// nothing the writer set up is undone.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <optional>

#include "driver/machine_speed.h"
#include "driver/product_process.h"
#include "driver/test_files.h"

namespace qs::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string& kPrelude = kPagePrelude;

// The settings the tests start from; one test checks that they show a goal of 750 and another that
// they show the sepia theme, so both values come from this text.
const std::string kStoredSettings = sepia_settings(750);

// A stored session record in which only the id differs between calls, so stored_ids is what tells
// records apart.
json record_at(const std::string& id) {
  return {{"id", id}, {"userId", nullptr}, {"createdAt", "2026-01-05T10:00:00.000Z"}, {"wordCount", 3}, {"text", "<p>kept</p>"}};
}

// Parsed without exceptions: unreadable JSON or a non-array gives an empty list, and a record
// without an id still counts, as an empty string, so the size matches the number of records.
std::vector<std::string> stored_ids(const fs::path& file) {
  std::vector<std::string> ids;
  const auto list = json::parse(read_text(file), nullptr, false);
  if (!list.is_array()) return ids;
  for (const auto& record : list) ids.push_back(record.value("id", std::string()));
  return ids;
}

// Polls, through eventually, until the file's text contains the given piece or the limit runs out.
bool file_holds(const fs::path& file, const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
  return eventually([&] { return read_text(file).find(text) != std::string::npos; }, limit);
}

// From the setup screen: a session with a few words, ended, up to its summary.
const std::string kSessionToSummary = kStartAndWriteTwoWords + R"(
  click('.endBtn');
  return await waitFor(() => !!one('[data-screen=summary] .heroNum')) ? 'summary' : 'no summary';
)";

const char* kChooseDark = "click('.themeBtn', 'Dark'); return true;";
// An expression, not a statement, so callers wrap it as "return " + kDarkShown + ";".
const std::string kDarkShown = "document.documentElement.getAttribute('data-theme') === 'dark'";

// Each test gets its own temporary root with home below it; app/quillstreak under home is where
// these tests put, and look for, the product's data folder.
class WriterLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    root = make_temp_dir("quillstreak-layout");
    home = root / "home";
    app = home / ".local/share/com.vorn.quillstreak";
  }
  // Runs even after a failed ASSERT; each test's product processes are locals of the test body, so
  // they are gone before the tree is removed.
  void TearDown() override { fs::remove_all(root); }

  // A long limit, because a script such as kSessionToSummary starts and ends a whole session
  // before it returns.
  json run(ProductProcess& product, const std::string& body) { return product.eval(kPrelude + body, std::chrono::seconds(60)); }
  bool until(ProductProcess& product, const std::string& body, int seconds = 20) {
    return product.wait_for(kPrelude + body, std::chrono::seconds(seconds));
  }
  // Closing through the product's own command must end it with exit code 0 within 30 seconds.
  void close(ProductProcess& product) {
    product.command({{"cmd", "close"}});
    EXPECT_EQ(product.wait_exit(std::chrono::seconds(30)), 0);
  }

  fs::path root, home, app;
};

TEST_F(WriterLayout, ALinkedDataFolderALinkedSettingsFileAndAListWithASecondNameAllKeepWorking) {
  const fs::path sync = home / "Sync/quillstreak";
  const fs::path dotfiles = home / "dotfiles/quillstreak-settings.json";
  const fs::path backup = home / "backup/sessions.json";
  fs::create_directories(app);
  write_text(dotfiles, kStoredSettings);
  fs::create_directories(sync);
  // A relative link: from home/Sync/quillstreak, "../.." is home, so it resolves to the dotfiles
  // file.
  fs::create_symlink("../../dotfiles/quillstreak-settings.json", sync / "settings.json");
  const std::string old_list = json::array({record_at("2026-01-05_a"), record_at("2026-01-05_b")}).dump(2);
  write_text(sync / "sessions.json", old_list);
  fs::create_directories(backup.parent_path());
  // backup and sessions.json now share one file, so rewriting sessions.json in place would change
  // backup too; the later check that backup still holds old_list requires the list to be replaced
  // by a new file.
  fs::create_hard_link(sync / "sessions.json", backup);
  // The data folder itself is a link into the sync folder.
  fs::create_directory_symlink(sync, app / "quillstreak");

  ProductProcess product({{}, home, {}, {}, {}});
  product.wait_until_ready();
  // A goal of 750 shows only if the settings were read through both links; ASSERT, since every
  // later check depends on it.
  ASSERT_TRUE(until(product, "return one('.goalHalf .goalVal').textContent === '750';")) << "the settings were not read";

  // A setting chosen lands behind both links.
  run(product, kChooseDark);
  // The target of the link gets the new theme, and the link is checked to still be a link further
  // down.
  EXPECT_TRUE(file_holds(dotfiles, "\"theme\": \"dark\"")) << read_text(dotfiles);

  // A session: its autosave lands in the sync folder, and once it ends it is stored there.
  run(product, "click('[data-screen=setup] .startBtn'); return true;");
  ASSERT_TRUE(until(product, "return !!one('#editor-wrap .ProseMirror');"));
  run(product, "one('.ProseMirror').focus(); document.execCommand('insertText', false, 'still here '); return true;");
  EXPECT_TRUE(eventually([&] {
    std::error_code ec;
    // The error_code form keeps a missing or unreadable folder from throwing; the scan just finds
    // nothing and polling goes on.
    for (auto it = fs::directory_iterator(sync, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
      if (it->path().filename().string().starts_with("autosave_")) return true;
    return false;
  }, std::chrono::seconds(30))) << "no autosave behind the link";
  run(product, "click('.endBtn'); return true;");
  EXPECT_TRUE(until(product, "return !!one('[data-screen=summary] .heroNum');", 60)) << "no summary";
  // No note says the save failed; the list is replaced once the save has gone through.
  EXPECT_TRUE(eventually([&] { return stored_ids(sync / "sessions.json").size() == 3; }, std::chrono::seconds(30)))
      << "the session was not stored";
  EXPECT_FALSE(run(product, "return !!one('.unsavedNote');").get<bool>()) << "the summary says the session is not saved";
  const auto ids = stored_ids(sync / "sessions.json");
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[0], "2026-01-05_a");
  EXPECT_EQ(ids[1], "2026-01-05_b");
  // The list's other name keeps what it held; the writer's links are still links.
  EXPECT_EQ(read_text(backup), old_list);
  EXPECT_TRUE(fs::is_symlink(app / "quillstreak"));
  EXPECT_TRUE(fs::is_symlink(sync / "settings.json"));
  // A null fallback entry in localStorage means the settings went to the file on disk.
  EXPECT_EQ(run(product, "return localStorage.getItem('quillstreak/settings.json');"), nullptr)
      << "the settings went to the fallback copy";
  close(product);

  // A second process with the same home must read the dark theme back through the links.
  ProductProcess again({{}, home, {}, {}, {}});
  again.wait_until_ready();
  EXPECT_TRUE(until(again, "return " + kDarkShown + ";")) << "the chosen theme was not shown after a restart";
  close(again);
}

TEST_F(WriterLayout, AnExportLandsBehindALinkAndInAFileWithASecondName) {
  const fs::path exports = home / "exports";
  const fs::path elsewhere = home / "elsewhere";
  write_text(elsewhere / "target.txt", "old target");
  fs::create_directories(exports);
  // Choosing linked.txt in the dialog must write elsewhere/target.txt, and linked.txt must remain
  // a link afterwards.
  fs::create_symlink(elsewhere / "target.txt", exports / "linked.txt");
  write_text(exports / "shared.txt", "old shared");
  // If shared.txt were rewritten in place, other-name.txt would change with it; the check after
  // the loop expects it to keep "old shared".
  fs::create_hard_link(exports / "shared.txt", elsewhere / "other-name.txt");

  ProductProcess product({{}, home, {}, {}, {}});
  product.wait_until_ready();
  ASSERT_EQ(run(product, kSessionToSummary), "summary");
  struct Case {
    fs::path chosen, lands;
  };
  // Each case pairs the path answered in the save dialog with the file that must end up holding
  // the export.
  for (const Case& c : {Case{exports / "linked.txt", elsewhere / "target.txt"}, Case{exports / "shared.txt", exports / "shared.txt"}}) {
    run(product, "click('.expBtn', '.txtPlain text'); return true;");
    json dialog;
    // Asked without a path, save_dialog reports the open dialog or null; the assignment inside the
    // lambda keeps the last answer.
    ASSERT_TRUE(eventually([&] { return !(dialog = product.command({{"cmd", "save_dialog"}})["value"]).is_null(); },
                           std::chrono::seconds(10))) << "no save dialog";
    product.command({{"cmd", "save_dialog"}, {"path", c.chosen.string()}});
    json question;
    ASSERT_TRUE(eventually([&] { return !(question = product.command({{"cmd", "replace_dialog"}})["value"]).is_null(); },
                           std::chrono::seconds(10))) << "no question whether to replace " << c.chosen;
    EXPECT_NE(question["text"].get<std::string>().find("already exists"), std::string::npos) << question;
    EXPECT_TRUE(file_holds(c.lands, "still here")) << c.chosen << " holds: " << read_text(c.lands);
    // Every .expFailed element being empty means the page shows no failure note for the export.
    EXPECT_TRUE(until(product, "return all('.expFailed').every((e) => e.textContent === '');", 5))
        << "the page says the file could not be saved";
  }
  EXPECT_TRUE(fs::is_symlink(exports / "linked.txt"));
  EXPECT_EQ(read_text(elsewhere / "other-name.txt"), "old shared");
  close(product);
}

TEST_F(WriterLayout, ADataFolderSpelledWithDotsKeepsTheSettingsAcrossARestart) {
  // "sub/.././.local/share" resolves to home/.local/share, so the settings must land under app as
  // usual.
  const std::map<std::string, std::string> env = {{"XDG_DATA_HOME", (home / "sub/.././.local/share").string()}};
  const fs::path settings = app / "quillstreak/settings.json";
  {
    ProductProcess product({{}, home, {}, env, {}});
    product.wait_until_ready();
    run(product, kChooseDark);
    EXPECT_TRUE(file_holds(settings, "\"theme\": \"dark\"")) << "no settings file at " << settings;
    EXPECT_EQ(run(product, "return localStorage.getItem('quillstreak/settings.json');"), nullptr)
        << "the settings went to the fallback copy";
    close(product);
  }
  ProductProcess again({{}, home, {}, env, {}});
  again.wait_until_ready();
  EXPECT_TRUE(until(again, "return " + kDarkShown + ";")) << "the chosen theme was not shown after a restart";
  close(again);
}

// Run as a user of its own where the tests run as root, who may write any file.
TEST_F(WriterLayout, ASettingsFileItsOwnerMadeReadOnlyStaysAsTheWriterSetIt) {
  std::optional<uid_t> user;
  // When the tests do not run as root, user stays empty and the product runs as the test's own
  // user.
  if (::geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "there is no user 'nobody' to run the product as";
    user = nobody->pw_uid;
  }
  const fs::path settings = app / "quillstreak/settings.json";
  write_text(settings, kStoredSettings);
  // Read-only for everyone; a product running as root could still write the file, which is why it
  // runs as nobody in that case.
  fs::permissions(settings, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (user) {
    // others_exec lets nobody pass through root to reach home; the chown calls then make nobody
    // the owner, as the writer is of their own files.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_exec);
    // The recursive iterator does not include home itself, so home is changed on the next line.
    for (const auto& entry : fs::recursive_directory_iterator(home)) ASSERT_EQ(::chown(entry.path().c_str(), *user, *user), 0);
    ASSERT_EQ(::chown(home.c_str(), *user, *user), 0);
  }

  ProductProcess product({{}, home, {}, {}, {}}, user);
  product.wait_until_ready();
  ASSERT_TRUE(until(product, "return document.documentElement.getAttribute('data-theme') === 'sepia';"));
  run(product, kChooseDark);
  // The page's copy is compact JSON, without the space after the colon that the settings file
  // holds, so the two checks use different spellings.
  EXPECT_TRUE(until(product, "return " + kDarkShown + " && (localStorage.getItem('quillstreak/settings.json') ?? '').includes('\"theme\":\"dark\"');"))
      << "the page did not keep the choice in its copy";
  // The file must match byte for byte and keep its permissions, both while the product runs and
  // after it closes.
  EXPECT_EQ(read_text(settings), kStoredSettings);
  EXPECT_EQ(fs::status(settings).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  close(product);
  EXPECT_EQ(read_text(settings), kStoredSettings);
}

}  // namespace
}  // namespace qs::testing
