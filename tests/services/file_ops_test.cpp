// The file operations on a checked path: the writer's links are followed as a plain open follows
// them (a replace lands in the file a link leads to, and the link stays), a file with a second
// name gets one of its own, only regular files are read or written, a file its owner made
// read-only and a folder that takes no new file are left as they are, long names still get a
// temporary, created folders are flushed into their parents, renames never replace, and only
// temporaries that no running write holds are swept.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "driver/test_files.h"
#include "services/fs/file_ops.h"

namespace {

// Every fsync this process makes, by the (device, inode) of what it flushed.
std::mutex g_synced_mutex;
std::set<std::pair<dev_t, ino_t>> g_synced;

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    std::lock_guard lock(g_synced_mutex);
    g_synced.insert({info.st_dev, info.st_ino});
  }
  return real(fd);
}

namespace qs::services::fs {
namespace {

namespace stdfs = std::filesystem;
using testing::read_text;
using testing::write_text;

bool was_synced(const stdfs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  std::lock_guard lock(g_synced_mutex);
  return g_synced.contains({info.st_dev, info.st_ino});
}

std::vector<std::string> names_in(const stdfs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : stdfs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A scope in which the writer has placed links of every kind, and a folder outside it (a sync
// folder, a dotfiles folder) that those links lead to.
class Tree {
 public:
  Tree() {
    char pattern[] = "/tmp/quillstreak-ops-XXXXXX";
    base_ = mkdtemp(pattern);
    // Open to other users, for the tests that write as one.
    stdfs::permissions(base_, stdfs::perms::owner_all | stdfs::perms::others_read | stdfs::perms::others_exec);
    stdfs::create_directories(scope() / "d");
    stdfs::create_directories(linked());
    write_text(linked() / "settings.json", "linked settings");
    write_text(linked() / "second.json", "second name");
    write_text(scope() / "d/a.txt", "kept bytes \x01\xFF");
    stdfs::create_directory_symlink("../linked", scope() / "sync");
    stdfs::create_symlink("../../linked/settings.json", scope() / "d/settings.json");
    stdfs::create_symlink("settings.json", scope() / "d/chain.json");  // a link to a link
    stdfs::create_symlink("../linked/created.json", scope() / "dangling");
    stdfs::create_symlink("loop", scope() / "loop");
    stdfs::create_hard_link(linked() / "second.json", scope() / "hard.json");
    ::mkfifo((scope() / "fifo.json").c_str(), 0644);
    write_text(scope() / "huge.json", "");
    stdfs::resize_file(scope() / "huge.json", std::uintmax_t{1} << 40);  // sparse: 1 TiB
  }
  ~Tree() { stdfs::remove_all(base_); }

  stdfs::path scope() const { return base_ / "scope"; }
  stdfs::path linked() const { return base_ / "linked"; }
  CheckedPath at(const stdfs::path& below) const { return {scope() / below, scope() / below}; }
  // No temporary was left anywhere.
  void expect_no_temporaries() const {
    for (const auto& e : stdfs::recursive_directory_iterator(base_))
      EXPECT_FALSE(is_temporary_name(e.path().filename().string())) << e.path();
  }

 private:
  stdfs::path base_;
};

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::string read_as_page(const CheckedPath& path) {
  auto read = read_whole_file(path);
  return read ? std::string(read->begin(), read->end()) : "error: " + read.error().text;
}

TEST(Links, AreFollowedAndAReplaceLandsInTheFileTheyLeadTo) {
  Tree tree;
  EXPECT_EQ(read_as_page(tree.at("sync/settings.json")), "linked settings");
  EXPECT_EQ(read_as_page(tree.at("d/chain.json")), "linked settings");
  EXPECT_EQ(read_as_page(tree.at("hard.json")), "second name");

  struct Case {
    const char* through;  // the path the page names
    const char* lands;    // where the bytes are, below the tree's base
  };
  const Case cases[] = {
      {"d/settings.json", "linked/settings.json"},
      {"d/chain.json", "linked/settings.json"},
      {"sync/new.json", "linked/new.json"},
      {"dangling", "linked/created.json"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("through ") + c.through;
    ASSERT_FALSE(write_whole_file(tree.at(c.through), bytes(text), true, false)) << c.through;
    EXPECT_EQ(read_text(tree.scope().parent_path() / c.lands), text) << c.through;
  }
  // The links are still links, and lead where they led.
  EXPECT_TRUE(stdfs::is_symlink(tree.scope() / "d/settings.json"));
  EXPECT_EQ(stdfs::read_symlink(tree.scope() / "d/chain.json"), "settings.json");
  EXPECT_TRUE(stdfs::is_symlink(tree.scope() / "dangling"));
  ASSERT_FALSE(write_whole_file(tree.at("d/settings.json"), bytes("{}\n"), true, true));
  EXPECT_EQ(read_text(tree.linked() / "settings.json"), "through d/chain.json{}\n");
  ASSERT_FALSE(make_directory(tree.at("sync/made/deeper"), true));
  EXPECT_TRUE(stdfs::is_directory(tree.linked() / "made/deeper"));
  tree.expect_no_temporaries();
}

TEST(Links, AFileWithASecondNameGetsOneOfItsOwnAndTheOtherNameKeepsItsContent) {
  Tree tree;
  ::testing::internal::CaptureStderr();
  ASSERT_FALSE(write_whole_file(tree.at("hard.json"), bytes("new content"), true, false));
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_text(tree.scope() / "hard.json"), "new content");
  EXPECT_EQ(read_text(tree.linked() / "second.json"), "second name");
  EXPECT_EQ(stdfs::hard_link_count(tree.scope() / "hard.json"), 1u);
  EXPECT_EQ(logged, "quillstreak: " + (tree.scope() / "hard.json").string() +
                        " had 2 names (hard links); it was replaced by a file of its own, and its other names keep "
                        "the earlier content\n");
  // Once it has a name of its own, nothing more is said.
  ::testing::internal::CaptureStderr();
  ASSERT_FALSE(write_whole_file(tree.at("hard.json"), bytes("again"), true, false));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

enum class Op { Read, Replace, Append, Mkdir };

TEST(Refusals, WhatIsNoPlainFileIsRefusedWithItsText) {
  struct Case {
    const char* name;
    Op op;
    const char* path;
    std::string refusal;  // "%" stands for the path as shown
  };
  const Case cases[] = {
      {"Fifo", Op::Read, "fifo.json", "failed to open file at path: % with error: not a regular file"},
      {"FifoWrite", Op::Replace, "fifo.json", "failed to open file at path: % with error: not a regular file"},
      {"FifoAppend", Op::Append, "fifo.json", "failed to open file at path: % with error: not a regular file"},
      {"Sparse", Op::Read, "huge.json", "failed to read file at path: % with error: the file is larger than 268435456 bytes"},
      {"Folder", Op::Read, "d", "failed to open file at path: % with error: Is a directory (os error 21)"},
      {"FolderWrite", Op::Replace, "d", "failed to open file at path: % with error: Is a directory (os error 21)"},
      {"LinkToAFolder", Op::Replace, "sync", "failed to open file at path: % with error: Is a directory (os error 21)"},
      {"LinkLoop", Op::Read, "loop", "failed to open file at path: % with error: Too many levels of symbolic links (os error 40)"},
      {"LinkLoopWrite", Op::Replace, "loop", "failed to open file at path: % with error: Too many levels of symbolic links (os error 40)"},
      {"MissingFolder", Op::Replace, "none/x.json", "failed to open file at path: % with error: No such file or directory (os error 2)"},
      {"MkdirOverAFile", Op::Mkdir, "d/a.txt/sub", "failed to create directory at path: % with error: File exists (os error 17)"},
  };
  Tree tree;
  for (const auto& c : cases) {
    const CheckedPath path = tree.at(c.path);
    std::optional<Error> error;
    const auto started = std::chrono::steady_clock::now();
    switch (c.op) {
      case Op::Read: {
        auto read = read_whole_file(path);
        if (!read) error = read.error();
        break;
      }
      case Op::Replace: error = write_whole_file(path, bytes("x"), true, false); break;
      case Op::Append: error = write_whole_file(path, bytes("x"), true, true); break;
      case Op::Mkdir: error = make_directory(path, true); break;
    }
    std::string expected = c.refusal;
    expected.replace(expected.find('%'), 1, path.shown.string());
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->text, expected) << c.name;
    // Nothing waits on the FIFO's other end, and the sparse file is not read to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << c.name;
  }
  EXPECT_EQ(read_text(tree.scope() / "d/a.txt"), "kept bytes \x01\xFF");
  tree.expect_no_temporaries();
}

TEST(Write, PlainFilesAndFoldersWork) {
  Tree tree;
  EXPECT_EQ(read_as_page(tree.at("d/a.txt")), "kept bytes \x01\xFF");
  EXPECT_FALSE(make_directory(tree.at("new/deeper"), true));
  EXPECT_FALSE(write_whole_file(tree.at("new/deeper/f.json"), bytes("{}"), true, false));
  EXPECT_FALSE(write_whole_file(tree.at("new/deeper/f.json"), bytes("\n"), true, true));
  EXPECT_EQ(read_text(tree.scope() / "new/deeper/f.json"), "{}\n");
  const auto missing = write_whole_file(tree.at("new/none.json"), bytes("x"), false, false);
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->text.find("No such file or directory (os error 2)"), std::string::npos) << missing->text;
  EXPECT_FALSE(stdfs::exists(tree.scope() / "new/none.json"));
}

TEST(Write, NamesOfAnyLengthGetAShortTemporary) {
  Tree tree;
  for (const std::size_t length : {234u, 250u, 255u}) {
    const std::string name = std::string(length - 5, 'n') + ".json";
    EXPECT_FALSE(write_whole_file(tree.at(stdfs::path("d") / name), bytes("first"), true, false)) << length;
    EXPECT_FALSE(write_whole_file(tree.at(stdfs::path("d") / name), bytes("second"), true, false)) << length;
    EXPECT_EQ(read_text(tree.scope() / "d" / name), "second");
  }
  tree.expect_no_temporaries();
}

// Runs `body` in a child as an unprivileged user (the tests' own when they do not run as root;
// root writes whatever the permissions say). Answers the child's verdict.
bool as_unprivileged(const std::function<bool()>& body) {
  constexpr uid_t kNobody = 65534;
  const pid_t child = fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(3);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void give_to_unprivileged(const stdfs::path& path) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
  }
}

// Where a plain open for writing would fail, the write fails with its words and the file keeps
// its content; where no temporary can be made beside a writable file, the write fails too,
// instead of rewriting the file in place, where a write cut short leaves it short or empty.
TEST(Write, AReadOnlyFileOrAFolderThatTakesNoNewFileKeepsTheFileAsItIs) {
  Tree tree;
  const stdfs::path folder = tree.scope() / "d";
  stdfs::permissions(tree.scope(), stdfs::perms::owner_all | stdfs::perms::others_read | stdfs::perms::others_exec);
  struct Case {
    const char* name;
    stdfs::perms folder_mode, file_mode;
    std::string error;  // "%" stands for the path as shown
  };
  const Case cases[] = {
      {"ReadOnlyFile", stdfs::perms::all, stdfs::perms::owner_read | stdfs::perms::group_read | stdfs::perms::others_read,
       "failed to open file at path: % with error: Permission denied (os error 13)"},
      {"FolderWithoutWrite", stdfs::perms::owner_read | stdfs::perms::owner_exec | stdfs::perms::others_read | stdfs::perms::others_exec,
       stdfs::perms::owner_read | stdfs::perms::owner_write,
       "failed to write file at path: % with error: no temporary file can be made beside it: Permission denied (os error 13)"},
  };
  for (const auto& c : cases) {
    write_text(folder / "a.txt", "old content");
    give_to_unprivileged(folder);
    give_to_unprivileged(folder / "a.txt");
    stdfs::permissions(folder / "a.txt", c.file_mode);
    stdfs::permissions(folder, c.folder_mode);
    std::string expected = c.error;
    expected.replace(expected.find('%'), 1, (folder / "a.txt").string());
    EXPECT_TRUE(as_unprivileged([&] {
      const auto error = write_whole_file(tree.at("d/a.txt"), bytes("new content"), true, false);
      if (!error) return false;
      if (error->text != expected) std::fprintf(stderr, "%s: %s\n", c.name, error->text.c_str());
      return error->text == expected;
    })) << c.name;
    stdfs::permissions(folder, stdfs::perms::owner_all);
    EXPECT_EQ(read_text(folder / "a.txt"), "old content") << c.name;
    EXPECT_EQ(stdfs::status(folder / "a.txt").permissions(), c.file_mode) << c.name;
    tree.expect_no_temporaries();
  }
  // Root opens a read-only file for writing, and so writes it, as a plain open would.
  if (::geteuid() == 0) {
    stdfs::permissions(folder / "a.txt", stdfs::perms::owner_read);
    ASSERT_FALSE(write_whole_file(tree.at("d/a.txt"), bytes("root wrote"), true, false));
    EXPECT_EQ(read_text(folder / "a.txt"), "root wrote");
    EXPECT_EQ(stdfs::status(folder / "a.txt").permissions(), stdfs::perms::owner_read);
  }
}

TEST(Mkdir, EveryCreatedFolderIsFlushedIntoItsParent) {
  Tree tree;
  ASSERT_FALSE(make_directory(tree.at("a/b/c"), true));
  for (const auto& parent : {tree.scope(), tree.scope() / "a", tree.scope() / "a/b"})
    EXPECT_TRUE(was_synced(parent)) << parent;
  // A missing application folder is made the same way, flushed into its own parent.
  const stdfs::path fresh = tree.scope() / "made/x";
  ASSERT_FALSE(make_directory({fresh, fresh}, true));
  EXPECT_TRUE(was_synced(tree.scope()));
  EXPECT_TRUE(was_synced(tree.scope() / "made"));
  EXPECT_TRUE(stdfs::is_directory(fresh));
  EXPECT_FALSE(make_directory(tree.at("a/b/c"), true)) << "an existing folder is no error";
  EXPECT_FALSE(make_directory(tree.at("a"), false)) << "an existing folder is no error";
  EXPECT_FALSE(make_directory(tree.at("sync"), false)) << "nor is a link to one";
}

TEST(Rename, MovesTheExactBytesNeverReplacesAndFlushesBothFolders) {
  Tree tree;
  stdfs::create_directory(tree.scope() / "aside");
  ASSERT_FALSE(rename_entry(tree.at("d/a.txt"), tree.at("aside/a.corrupt.txt")));
  EXPECT_EQ(read_text(tree.scope() / "aside/a.corrupt.txt"), "kept bytes \x01\xFF");
  EXPECT_FALSE(stdfs::exists(tree.scope() / "d/a.txt"));
  EXPECT_TRUE(was_synced(tree.scope() / "aside"));
  EXPECT_TRUE(was_synced(tree.scope() / "d"));

  write_text(tree.scope() / "d/b.txt", "other");
  const auto taken = rename_entry(tree.at("d/b.txt"), tree.at("aside/a.corrupt.txt"));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->text, "failed to rename file at path: " + (tree.scope() / "d/b.txt").string() + " to path: " +
                             (tree.scope() / "aside/a.corrupt.txt").string() + " with error: the new path already exists");
  EXPECT_EQ(read_text(tree.scope() / "aside/a.corrupt.txt"), "kept bytes \x01\xFF");

  const auto folder = rename_entry(tree.at("d"), tree.at("moved"));
  ASSERT_TRUE(folder);
  EXPECT_NE(folder->text.find("Is a directory (os error 21)"), std::string::npos) << folder->text;
  const auto missing = rename_entry(tree.at("d/nothing"), tree.at("aside/x"));
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->text.find("No such file or directory (os error 2)"), std::string::npos) << missing->text;
}

// A link is moved as a link. Its target is read from the folder it stands in, so a relative one
// stays in its folder: elsewhere it would lead where the writer never pointed it.
TEST(Rename, MovesALinkAsALinkAndARelativeOneOnlyWithinItsFolder) {
  Tree tree;
  stdfs::create_symlink(tree.linked() / "settings.json", tree.scope() / "absolute.json");
  ASSERT_FALSE(rename_entry(tree.at("d/settings.json"), tree.at("d/settings.corrupt.json")));
  EXPECT_EQ(stdfs::read_symlink(tree.scope() / "d/settings.corrupt.json"), "../../linked/settings.json");
  EXPECT_EQ(read_text(tree.linked() / "settings.json"), "linked settings");
  ASSERT_FALSE(rename_entry(tree.at("absolute.json"), tree.at("d/absolute.json")));
  EXPECT_TRUE(stdfs::is_symlink(tree.scope() / "d/absolute.json"));

  const auto moved = rename_entry(tree.at("d/settings.corrupt.json"), tree.at("settings.json"));
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->text, "failed to rename file at path: " + (tree.scope() / "d/settings.corrupt.json").string() +
                             " to path: " + (tree.scope() / "settings.json").string() +
                             " with error: a link whose target is relative cannot move to another folder");
  EXPECT_TRUE(stdfs::is_symlink(tree.scope() / "d/settings.corrupt.json"));
  // The same folder reached by another name is still the same folder.
  stdfs::create_directory_symlink("d", tree.scope() / "dd");
  ASSERT_FALSE(rename_entry(tree.at("dd/settings.corrupt.json"), tree.at("d/back.json")));
  EXPECT_EQ(read_text(tree.scope() / "d/back.json"), "linked settings");
}

TEST(Sweep, RemovesOnlyTheTemporariesNoRunningWriteHolds) {
  Tree tree;
  const auto started = std::chrono::system_clock::now();
  const auto aged = [](const stdfs::path& path, std::chrono::seconds age) {
    stdfs::last_write_time(path, stdfs::file_time_type::clock::now() - age);
  };
  const stdfs::path d = tree.scope() / "d";
  write_text(d / ".qs-0123456789abcdef.tmp", std::string(1 << 20, 'x'));
  aged(d / ".qs-0123456789abcdef.tmp", std::chrono::hours(1));
  write_text(tree.scope() / ".qs-fedcba9876543210.tmp", "left by a killed write");
  aged(tree.scope() / ".qs-fedcba9876543210.tmp", std::chrono::seconds(5));
  // Behind the writer's folder link: a write through it leaves its temporary there.
  write_text(tree.linked() / ".qs-4444444444444444.tmp", "left by a write through a link");
  aged(tree.linked() / ".qs-4444444444444444.tmp", std::chrono::hours(1));
  // A write of another running instance, under way for an hour already: its writer holds it.
  write_text(d / ".qs-00000000000000aa.tmp", "being written now");
  aged(d / ".qs-00000000000000aa.tmp", std::chrono::hours(1));
  const int held = ::open((d / ".qs-00000000000000aa.tmp").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  // This run's own write, and names that only look alike.
  write_text(d / ".qs-00000000000000bb.tmp", "this run's");
  for (const char* other : {".qs-0123.tmp", ".qs-0123456789ABCDEF.tmp", ".settings.json.tmp-0123456789abcdef", "x.tmp"}) {
    write_text(d / other, "not ours");
    aged(d / other, std::chrono::hours(1));
  }
  stdfs::create_directory(d / ".qs-1111111111111111.tmp");
  stdfs::create_symlink("../../linked/settings.json", d / ".qs-2222222222222222.tmp");
  stdfs::create_directories(tree.scope() / "skipped");
  write_text(tree.scope() / "skipped/.qs-3333333333333333.tmp", "in a skipped folder");
  aged(tree.scope() / "skipped/.qs-3333333333333333.tmp", std::chrono::hours(1));
  stdfs::create_directory_symlink("../skipped", d / "skipped_link");

  const stdfs::path skip[] = {tree.scope() / "skipped"};
  EXPECT_EQ(sweep_temporaries(tree.scope(), started, 4, skip), 3u);
  ::close(held);
  EXPECT_EQ(names_in(d), (std::vector<std::string>{".qs-00000000000000aa.tmp", ".qs-00000000000000bb.tmp",
                                                   ".qs-0123.tmp", ".qs-0123456789ABCDEF.tmp",
                                                   ".qs-1111111111111111.tmp", ".qs-2222222222222222.tmp",
                                                   ".settings.json.tmp-0123456789abcdef", "a.txt", "chain.json",
                                                   "settings.json", "skipped_link", "x.tmp"}));
  EXPECT_FALSE(stdfs::exists(tree.scope() / ".qs-fedcba9876543210.tmp"));
  EXPECT_FALSE(stdfs::exists(tree.linked() / ".qs-4444444444444444.tmp"));
  EXPECT_TRUE(stdfs::exists(tree.scope() / "skipped/.qs-3333333333333333.tmp"));
  EXPECT_EQ(read_text(tree.linked() / "settings.json"), "linked settings");
  // Once its writer is gone, the held one is a leftover like any other.
  EXPECT_EQ(sweep_temporaries(tree.scope(), started, 4, skip), 1u);
  EXPECT_FALSE(stdfs::exists(d / ".qs-00000000000000aa.tmp"));
}

// Another instance's sweep, however late its start, meets a write under way: it must leave its
// temporary, or the write's rename finds nothing to rename. (One caught in the moment between
// its making and its lock may go; the write then makes another.)
TEST(Sweep, NeverTakesTheTemporaryOfAWriteUnderWay) {
  Tree tree;
  const std::vector<std::uint8_t> large(64u << 20, 'v');
  std::atomic<bool> writing{true};
  std::atomic<std::size_t> sweeps{0};
  std::thread sweeper([&] {
    const auto later = std::chrono::system_clock::now() + std::chrono::hours(1);
    while (writing) {
      (void)sweep_temporaries(tree.scope(), later, 4, {});
      ++sweeps;
    }
  });
  std::optional<Error> error;
  for (int i = 0; i < 4 && !error; ++i) error = write_whole_file(tree.at("d/large.json"), large, true, false);
  writing = false;
  sweeper.join();
  EXPECT_FALSE(error) << error->text;
  EXPECT_GT(sweeps, 4u) << "the sweeps did not run beside the writes";
  EXPECT_EQ(stdfs::file_size(tree.scope() / "d/large.json"), large.size());
}

}  // namespace
}  // namespace qs::services::fs
