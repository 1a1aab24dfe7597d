// A writer killed at any moment while the file service replaces a large file never leaves a torn
// file: the target always holds one whole version, old or new, also when the page names it
// through a link or when it has a second name.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "services/fs/file_ops.h"

namespace qs::services::fs {
namespace {

namespace stdfs = std::filesystem;

constexpr std::size_t kSize = 1024u * 1024u;

// A path as the path check hands it over.
CheckedPath at(const stdfs::path& path, stdfs::path shown = {}) { return {shown.empty() ? path : shown, path}; }

// Version v: every byte is v, so a mix of two versions or a short file is easy to see.
std::vector<std::uint8_t> version(std::uint8_t v) { return std::vector<std::uint8_t>(kSize, v); }

// The version the file holds, or -1 when it is torn.
int whole_version(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != kSize) return -1;
  for (const char c : bytes)
    if (c != bytes[0]) return -1;
  return static_cast<unsigned char>(bytes[0]);
}

// How the writer keeps the file: a plain file, a link to a file in a folder of its own (a sync
// folder), or a file with a second name that the write must leave with its own content.
enum class Layout { Plain, Link, SecondName };

void kill_writers(Layout layout, int trials) {
  char pattern[] = "/tmp/quillstreak-kill-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const stdfs::path folder = pattern;
  const stdfs::path named = folder / "sessions.json";  // what the page names
  const stdfs::path target = layout == Layout::Link ? folder / "sync/sessions.json" : named;
  const stdfs::path other = folder / "elsewhere.json";
  stdfs::create_directories(folder / "sync");
  ASSERT_FALSE(write_whole_file(at(target), version(1), true, false));
  if (layout == Layout::Link) stdfs::create_symlink("sync/sessions.json", named);
  const CheckedPath checked = at(named);

  std::mt19937 random(20261216);
  int torn = 0, old_kept = 0, replaced = 0, other_changed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const int before = whole_version(target);
    if (layout == Layout::SecondName) {
      stdfs::remove(other);
      stdfs::create_hard_link(target, other);
    }
    const pid_t child = fork();
    if (child == 0) {
      // Rewrites the file over and over with the next versions until it is killed.
      ::dup2(::open("/dev/null", O_WRONLY), STDERR_FILENO);  // a second name is reported at every first write
      for (std::uint8_t v = static_cast<std::uint8_t>(before + 1);; v = static_cast<std::uint8_t>(v % 250 + 1))
        if (auto e = write_whole_file(checked, version(v), true, false)) _exit(2);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 120000)(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    const int after = whole_version(target);
    if (after < 0) {
      ++torn;
    } else if (after == before) {
      ++old_kept;
    } else {
      ++replaced;
    }
    if (layout == Layout::SecondName && whole_version(other) != before) ++other_changed;
  }
  std::printf("kill test: %d trials, %d torn, %d kept the old version, %d held a newer whole version\n", trials, torn,
              old_kept, replaced);
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(other_changed, 0) << "the file's second name did not keep its content";
  EXPECT_GT(replaced, 0) << "no trial let a write finish: the test proves nothing";
  if (layout == Layout::Link) {
    EXPECT_TRUE(stdfs::is_symlink(named)) << "the link did not stay";
  }
  stdfs::remove_all(folder);
}

TEST(AtomicWrite, KilledWritersNeverLeaveATornFile) { kill_writers(Layout::Plain, 200); }

TEST(AtomicWrite, KilledWritersThroughALinkNeverLeaveATornFileAndTheLinkStays) { kill_writers(Layout::Link, 100); }

TEST(AtomicWrite, KilledWritersOfAFileWithASecondNameLeaveThatNameWhole) { kill_writers(Layout::SecondName, 100); }

TEST(AtomicWrite, FailedWriteLeavesThePreviousContentAndNoTemporaryFile) {
  char pattern[] = "/tmp/quillstreak-fail-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const stdfs::path folder = pattern;
  const stdfs::path target = folder / "settings.json";
  ASSERT_FALSE(write_whole_file(at(target), version(7), true, false));
  // A folder that does not exist: the write fails and says which operation and path.
  const auto error = write_whole_file(at(folder / "missing/x.json", "quillstreak/x.json"), version(8), true, false);
  ASSERT_TRUE(error);
  EXPECT_NE(error->text.find("failed to open file at path: quillstreak/x.json with error: "), std::string::npos)
      << error->text;
  // A target that is a folder cannot be replaced; the folder and the old file stay as they were.
  stdfs::create_directory(folder / "dir.json");
  EXPECT_TRUE(write_whole_file(at(folder / "dir.json"), version(9), true, false));
  EXPECT_EQ(whole_version(target), 7);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : stdfs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 2u);  // settings.json and dir.json, no temporary left behind
  stdfs::remove_all(folder);
}

TEST(AtomicWrite, KeepsTheFilesPermissions) {
  char pattern[] = "/tmp/quillstreak-mode-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const stdfs::path target = stdfs::path(pattern) / "a.txt";
  ASSERT_FALSE(write_whole_file(at(target), version(1), true, false));
  stdfs::permissions(target, stdfs::perms::owner_read | stdfs::perms::owner_write);
  ASSERT_FALSE(write_whole_file(at(target), version(2), true, false));
  EXPECT_EQ(stdfs::status(target).permissions() & stdfs::perms::all, stdfs::perms::owner_read | stdfs::perms::owner_write);
  stdfs::remove_all(pattern);
}

}  // namespace
}  // namespace qs::services::fs
