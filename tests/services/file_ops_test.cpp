// The file operations below a granted folder: nothing on the way from it may be a link, only
// regular files with one name are read or written, long names still get a temporary, a folder
// that takes no new file still gets its file rewritten, created folders are flushed into their
// parents, renames never replace, and temporaries a killed write left behind are swept.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "driver/test_files.h"
#include "services/fs/beneath.h"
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

// A scope with links and odd files in it, and a folder outside it with a canary file.
class Tree {
 public:
  Tree() {
    char pattern[] = "/tmp/quillstreak-ops-XXXXXX";
    base_ = mkdtemp(pattern);
    // Open to other users, for the test that writes as one.
    stdfs::permissions(base_, stdfs::perms::owner_all | stdfs::perms::others_read | stdfs::perms::others_exec);
    stdfs::create_directories(scope() / "d");
    stdfs::create_directories(outside());
    write_text(canary(), "canary");
    write_text(scope() / "d/a.txt", "kept bytes \x01\xFF");
    stdfs::create_directory_symlink("../outside", scope() / "link_out");
    stdfs::create_symlink("../../outside/canary.txt", scope() / "d/file_link");
    stdfs::create_symlink("../outside/new.txt", scope() / "dangling");
    stdfs::create_hard_link(canary(), scope() / "hard");
    ::mkfifo((scope() / "fifo.json").c_str(), 0644);
    write_text(scope() / "huge.json", "");
    stdfs::resize_file(scope() / "huge.json", std::uintmax_t{1} << 40);  // sparse: 1 TiB
  }
  ~Tree() { stdfs::remove_all(base_); }

  stdfs::path scope() const { return base_ / "scope"; }
  stdfs::path outside() const { return base_ / "outside"; }
  stdfs::path canary() const { return outside() / "canary.txt"; }
  CheckedPath at(std::vector<std::string> names) const {
    stdfs::path shown = scope();
    for (const auto& n : names) shown /= n;
    return {shown, scope(), std::move(names)};
  }
  // Nothing outside was created, removed or changed.
  void expect_outside_untouched() const {
    EXPECT_EQ(names_in(outside()), std::vector<std::string>{"canary.txt"});
    EXPECT_EQ(read_text(canary()), "canary");
  }

 private:
  stdfs::path base_;
};

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

enum class Op { Read, Replace, Append, Mkdir };

struct Attack {
  const char* name;
  Op op;
  std::vector<std::string> names;
  std::string refusal;  // "%" stands for the path as shown
};

class Beneath : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { use_component_walk_for_testing(GetParam()); }
  void TearDown() override { use_component_walk_for_testing(false); }
};

TEST_P(Beneath, EveryWayOutIsRefusedWithItsText) {
  const std::vector<Attack> attacks = {
      {"DirectoryLink", Op::Read, {"link_out", "canary.txt"}, "forbidden path: %"},
      {"FileLink", Op::Read, {"d", "file_link"}, "forbidden path: %"},
      {"HardLinkRead", Op::Read, {"hard"}, "failed to open file at path: % with error: the file has more than one name (a hard link)"},
      {"Fifo", Op::Read, {"fifo.json"}, "failed to open file at path: % with error: not a regular file"},
      {"Sparse", Op::Read, {"huge.json"}, "failed to read file at path: % with error: the file is larger than 268435456 bytes"},
      {"Folder", Op::Read, {"d"}, "failed to open file at path: % with error: Is a directory (os error 21)"},
      {"WriteThroughDirectoryLink", Op::Replace, {"link_out", "x.txt"}, "forbidden path: %"},
      {"WriteOverDanglingLink", Op::Replace, {"dangling"}, "forbidden path: %"},
      {"WriteOverFileLink", Op::Replace, {"d", "file_link"}, "forbidden path: %"},
      {"HardLinkWrite", Op::Replace, {"hard"}, "failed to open file at path: % with error: the file has more than one name (a hard link)"},
      {"FifoWrite", Op::Replace, {"fifo.json"}, "failed to open file at path: % with error: not a regular file"},
      {"AppendToDanglingLink", Op::Append, {"dangling"}, "forbidden path: %"},
      {"HardLinkAppend", Op::Append, {"hard"}, "failed to open file at path: % with error: the file has more than one name (a hard link)"},
      {"FifoAppend", Op::Append, {"fifo.json"}, "failed to open file at path: % with error: not a regular file"},
      {"MkdirThroughLink", Op::Mkdir, {"link_out", "sub"}, "forbidden path: %"},
      {"MkdirOnDanglingLink", Op::Mkdir, {"dangling"}, "forbidden path: %"},
  };
  Tree tree;
  for (const auto& attack : attacks) {
    const CheckedPath path = tree.at(attack.names);
    std::optional<Error> error;
    const auto started = std::chrono::steady_clock::now();
    switch (attack.op) {
      case Op::Read: {
        auto read = read_whole_file(path);
        if (!read) error = read.error();
        break;
      }
      case Op::Replace: error = write_whole_file(path, bytes("x"), true, false); break;
      case Op::Append: error = write_whole_file(path, bytes("x"), true, true); break;
      case Op::Mkdir: error = make_directory(path, true); break;
    }
    std::string expected = attack.refusal;
    expected.replace(expected.find('%'), 1, path.shown.string());
    ASSERT_TRUE(error) << attack.name;
    EXPECT_EQ(error->text, expected) << attack.name;
    // Nothing waits on the FIFO's other end, and the sparse file is not read to its end.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5)) << attack.name;
    tree.expect_outside_untouched();
  }
}

TEST_P(Beneath, PlainFilesAndFoldersBelowTheRootWork) {
  Tree tree;
  EXPECT_EQ(*read_whole_file(tree.at({"d", "a.txt"})), bytes("kept bytes \x01\xFF"));
  EXPECT_FALSE(make_directory(tree.at({"new", "deeper"}), true));
  EXPECT_FALSE(write_whole_file(tree.at({"new", "deeper", "f.json"}), bytes("{}"), true, false));
  EXPECT_FALSE(write_whole_file(tree.at({"new", "deeper", "f.json"}), bytes("\n"), true, true));
  EXPECT_EQ(read_text(tree.scope() / "new/deeper/f.json"), "{}\n");
}

INSTANTIATE_TEST_SUITE_P(OpenAt2AndWalk, Beneath, ::testing::Values(false, true),
                         [](const auto& param_info) { return param_info.param ? "Walk" : "OpenAt2"; });

TEST(Write, NamesOfAnyLengthGetAShortTemporary) {
  Tree tree;
  for (const std::size_t length : {234u, 250u, 255u}) {
    const std::string name = std::string(length - 5, 'n') + ".json";
    EXPECT_FALSE(write_whole_file(tree.at({"d", name}), bytes("first"), true, false)) << length;
    EXPECT_FALSE(write_whole_file(tree.at({"d", name}), bytes("second"), true, false)) << length;
    EXPECT_EQ(read_text(tree.scope() / "d" / name), "second");
  }
  for (const auto& name : names_in(tree.scope() / "d")) EXPECT_FALSE(is_temporary_name(name)) << name;
}

// Runs `body` where the folder takes no new file but the file is writable: as another user when
// the tests run as root (for whom permissions do not apply), else with the folder made read-only.
void in_folder_without_write_permission(const stdfs::path& folder, const stdfs::path& file,
                                        const std::function<bool()>& body) {
  const bool root = ::geteuid() == 0;
  constexpr uid_t kNobody = 65534;
  stdfs::permissions(folder.parent_path(), stdfs::perms::owner_all | stdfs::perms::group_read |
                                               stdfs::perms::group_exec | stdfs::perms::others_read |
                                               stdfs::perms::others_exec);
  if (root) {
    ASSERT_EQ(::chown(file.c_str(), kNobody, kNobody), 0);
  } else {
    stdfs::permissions(folder, stdfs::perms::owner_read | stdfs::perms::owner_exec);
  }
  const pid_t child = fork();
  if (child == 0) {
    if (root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(3);
    _exit(body() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  stdfs::permissions(folder, stdfs::perms::owner_all);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Write, AFolderThatTakesNoNewFileStillGetsItsFileRewritten) {
  Tree tree;
  const stdfs::path folder = tree.scope() / "d";
  const stdfs::path file = folder / "a.txt";
  stdfs::permissions(folder, stdfs::perms::owner_all | stdfs::perms::group_read | stdfs::perms::group_exec |
                                 stdfs::perms::others_read | stdfs::perms::others_exec);
  in_folder_without_write_permission(folder, file, [&] {
    return !write_whole_file(tree.at({"d", "a.txt"}), bytes("rewritten"), true, false);
  });
  EXPECT_EQ(read_text(file), "rewritten");
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"a.txt", "file_link"}));
  // A new file in such a folder is still an error, with the system's words.
  in_folder_without_write_permission(folder, file, [&] {
    const auto error = write_whole_file(tree.at({"d", "b.txt"}), bytes("x"), true, false);
    return error && error->text.find("Permission denied (os error 13)") != std::string::npos;
  });
}

TEST(Mkdir, EveryCreatedFolderIsFlushedIntoItsParent) {
  Tree tree;
  ASSERT_FALSE(make_directory(tree.at({"a", "b", "c"}), true));
  for (const auto& parent : {tree.scope(), tree.scope() / "a", tree.scope() / "a/b"})
    EXPECT_TRUE(was_synced(parent)) << parent;
  // The granted folder itself, made when missing, is flushed into its own parent too.
  const CheckedPath fresh{tree.scope() / "made/x", tree.scope() / "made", {"x"}};
  ASSERT_FALSE(make_directory(fresh, true));
  EXPECT_TRUE(was_synced(tree.scope()));
  EXPECT_TRUE(was_synced(tree.scope() / "made"));
  EXPECT_TRUE(stdfs::is_directory(tree.scope() / "made/x"));
  EXPECT_FALSE(make_directory(tree.at({"a", "b", "c"}), true)) << "an existing folder is no error";
  EXPECT_FALSE(make_directory(tree.at({"a"}), false)) << "an existing folder is no error";
}

TEST(Rename, MovesTheExactBytesNeverReplacesAndFlushesBothFolders) {
  Tree tree;
  stdfs::create_directory(tree.scope() / "aside");
  ASSERT_FALSE(rename_entry(tree.at({"d", "a.txt"}), tree.at({"aside", "a.corrupt.txt"})));
  EXPECT_EQ(read_text(tree.scope() / "aside/a.corrupt.txt"), "kept bytes \x01\xFF");
  EXPECT_FALSE(stdfs::exists(tree.scope() / "d/a.txt"));
  EXPECT_TRUE(was_synced(tree.scope() / "aside"));
  EXPECT_TRUE(was_synced(tree.scope() / "d"));

  write_text(tree.scope() / "d/b.txt", "other");
  const auto taken = rename_entry(tree.at({"d", "b.txt"}), tree.at({"aside", "a.corrupt.txt"}));
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->text, "failed to rename file at path: " + (tree.scope() / "d/b.txt").string() + " to path: " +
                             (tree.scope() / "aside/a.corrupt.txt").string() + " with error: the new path already exists");
  EXPECT_EQ(read_text(tree.scope() / "aside/a.corrupt.txt"), "kept bytes \x01\xFF");

  const auto folder = rename_entry(tree.at({"d"}), tree.at({"moved"}));
  ASSERT_TRUE(folder);
  EXPECT_NE(folder->text.find("Is a directory (os error 21)"), std::string::npos) << folder->text;
  const auto out = rename_entry(tree.at({"d", "b.txt"}), tree.at({"link_out", "b.txt"}));
  ASSERT_TRUE(out);
  EXPECT_EQ(out->text, "forbidden path: " + (tree.scope() / "link_out/b.txt").string());
  const auto missing = rename_entry(tree.at({"d", "nothing"}), tree.at({"aside", "x"}));
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->text.find("No such file or directory (os error 2)"), std::string::npos) << missing->text;
  tree.expect_outside_untouched();
}

TEST(Sweep, RemovesOnlyTheWritesOwnTemporariesLeftBeforeTheStart) {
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
  // Another running copy's write under way, and names that only look alike.
  write_text(d / ".qs-00000000000000aa.tmp", "being written now");
  stdfs::last_write_time(d / ".qs-00000000000000aa.tmp", stdfs::file_time_type::clock::now() + std::chrono::hours(1));
  for (const char* other : {".qs-0123.tmp", ".qs-0123456789ABCDEF.tmp", ".settings.json.tmp-0123456789abcdef", "x.tmp"}) {
    write_text(d / other, "not ours");
    aged(d / other, std::chrono::hours(1));
  }
  stdfs::create_directory(d / ".qs-1111111111111111.tmp");
  stdfs::create_symlink("../../outside/canary.txt", d / ".qs-2222222222222222.tmp");
  stdfs::create_directories(tree.scope() / "skipped");
  write_text(tree.scope() / "skipped/.qs-3333333333333333.tmp", "in a skipped folder");
  aged(tree.scope() / "skipped/.qs-3333333333333333.tmp", std::chrono::hours(1));

  const stdfs::path skip[] = {tree.scope() / "skipped"};
  EXPECT_EQ(sweep_temporaries(tree.scope(), started, 4, skip), 2u);
  EXPECT_EQ(names_in(d), (std::vector<std::string>{".qs-00000000000000aa.tmp", ".qs-0123.tmp",
                                                   ".qs-0123456789ABCDEF.tmp", ".qs-1111111111111111.tmp",
                                                   ".qs-2222222222222222.tmp", ".settings.json.tmp-0123456789abcdef",
                                                   "a.txt", "file_link", "x.tmp"}));
  EXPECT_FALSE(stdfs::exists(tree.scope() / ".qs-fedcba9876543210.tmp"));
  EXPECT_TRUE(stdfs::exists(tree.scope() / "skipped/.qs-3333333333333333.tmp"));
  tree.expect_outside_untouched();
}

}  // namespace
}  // namespace qs::services::fs
