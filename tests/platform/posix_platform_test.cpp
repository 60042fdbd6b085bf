// What only the POSIX file layer does: paths that do not exist as written
// are looked up without regard to letter case, a replaced file keeps its
// permission bits, stays reachable through a symbolic link and stays whole
// for a reader that has it open, a write or flush that the system refuses
// is reported at once, and a write past the file size limit fails instead
// of ending the process.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/disk_files.h"
#include "support/platform_files.h"
#include "support/replace_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::content_opened;
using test_support::names_in;
using test_support::numbered_lines;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

fs::perms permission_bits(const fs::path& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

class CaseInsensitiveLookup : public testing::Test {
 protected:
  TempDir temp;

  void add(const std::string& name, const std::string& content) {
    const fs::path path = temp.path / name;
    fs::create_directories(path.parent_path());
    write_file(path, content);
  }
};

TEST_F(CaseInsensitiveLookup, OpenFindsAPathWrittenInAnotherLetterCase) {
  add("Dir/NODELIST.122", "upper");
  add("SRV/Fido/NodeList.365", "deep");
  const struct {
    const char* path;
    const char* content;
  } cases[] = {
      {"Dir/NODELIST.122", "upper"},  {"dir/nodelist.122", "upper"},
      {"DIR/Nodelist.122", "upper"},  {"srv/fido/nodelist.365", "deep"},
      {"dir/nodelist.123", "(none)"}, {"missing/nodelist.122", "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(content_opened(temp.file(c.path)), c.content) << c.path;
  }
  EXPECT_EQ(content_opened(""), "(none)");
}

TEST_F(CaseInsensitiveLookup, AnExactMatchFirstThenTheFirstInByteOrder) {
  add("Exact/Nodelist.122", "mixed");
  add("Exact/nodelist.122", "lower");
  // Created in reverse byte order, so that the directory's own order is
  // unlikely to give the right answer by chance.
  add("Many/nodeList.122", "third");
  add("Many/NodeList.122", "second");
  add("Many/NODELIST.122", "first");
  // The same for each directory on the way.
  add("FIDO/NODELIST.122", "upper directory");
  add("Fido/NODELIST.122", "mixed directory");
  const struct {
    const char* path;
    const char* content;
  } cases[] = {
      {"Exact/nodelist.122", "lower"},          {"Exact/Nodelist.122", "mixed"},
      {"exact/NODELIST.122", "mixed"},          {"many/nodelist.122", "first"},
      {"Many/NodeList.122", "second"},          {"Fido/nodelist.122", "mixed directory"},
      {"fido/nodelist.122", "upper directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(content_opened(temp.file(c.path)), c.content) << c.path;
  }
}

TEST_F(CaseInsensitiveLookup, RelativePaths) {
  add("Fido/NODELIST.122", "relative");
  const fs::path before = fs::current_path();
  fs::current_path(temp.path);
  const std::string found = content_opened("fido/nodelist.122");
  std::vector<platform::DirEntry> entries;
  platform::InputFailure failure;
  const bool listed = platform::list_directory("fido/", entries, failure);
  fs::current_path(before);
  EXPECT_EQ(found, "relative");
  EXPECT_TRUE(listed);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "NODELIST.122");
}

TEST_F(CaseInsensitiveLookup, ListingALowercasedDirectory) {
  add("Fido/Nodelist/NODELIST.122", "a");
  std::vector<platform::DirEntry> entries;
  platform::InputFailure failure;
  ASSERT_TRUE(platform::list_directory(temp.file("fido/nodelist/"), entries, failure));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "NODELIST.122");
}

// --- replacing a file ---------------------------------------------------

TEST(PosixReplaceFile, ANewFileGetsThePermissionBitsOfAnyNewFile) {
  TempDir temp;
  ASSERT_TRUE(test_support::replace_file(temp.file("nodes.inc"), "new\n"));
  write_file(temp.path / "reference", "");
  EXPECT_EQ(permission_bits(temp.path / "nodes.inc"), permission_bits(temp.path / "reference"));
}

TEST(PosixReplaceFile, ANewFileInADirectoryFoundInAnotherLetterCase) {
  TempDir temp;
  fs::create_directory(temp.path / "Binkd");
  ASSERT_TRUE(test_support::replace_file(temp.file("binkd/nodes.inc"), "new\n"));
  EXPECT_EQ(names_in(temp.path), (std::vector<std::string>{"Binkd"}));
  EXPECT_EQ(names_in(temp.path / "Binkd"), (std::vector<std::string>{"nodes.inc"}));
}

TEST(PosixReplaceFile, ReplacesAnExistingFileFoundInAnotherLetterCase) {
  TempDir temp;
  write_file(temp.path / "NODES.INC", "old content, longer than the new one\n");
  ASSERT_TRUE(test_support::replace_file(temp.file("nodes.inc"), "new\n"));
  EXPECT_EQ(names_in(temp.path), (std::vector<std::string>{"NODES.INC"}));
  EXPECT_EQ(read_file(temp.path / "NODES.INC"), "new\n");
}

TEST(PosixReplaceFile, KeepsThePermissionBitsOfTheOldFile) {
  const fs::perms modes[] = {
      fs::perms::owner_read | fs::perms::owner_write,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
      fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
          fs::perms::others_read | fs::perms::others_exec,
      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,  // read-only
  };
  for (const fs::perms mode : modes) {
    TempDir temp;
    const fs::path path = temp.path / "nodes.inc";
    write_file(path, "old\n");
    fs::permissions(path, mode);
    ASSERT_TRUE(test_support::replace_file(path.string(), "new\n")) << static_cast<int>(mode);
    EXPECT_EQ(read_file(path), "new\n");
    EXPECT_EQ(permission_bits(path), mode) << static_cast<int>(mode);
  }
}

TEST(PosixReplaceFile, AReaderOfTheOldFileKeepsSeeingTheOldFile) {
  TempDir temp;
  const fs::path path = temp.path / "nodes.inc";
  write_file(path, "old line 1\nold line 2\n");
  std::ifstream reader(path, std::ios::binary);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(test_support::replace_file(path.string(), "new\n"));
  const std::string seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
  EXPECT_EQ(seen, "old line 1\nold line 2\n");
  EXPECT_EQ(read_file(path), "new\n");
}

TEST(PosixReplaceFile, FollowsASymbolicLink) {
  TempDir temp;
  fs::create_directory(temp.path / "real");
  write_file(temp.path / "real" / "nodes.real", "old\n");
  fs::permissions(temp.path / "real" / "nodes.real",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(fs::path("real") / "nodes.real", temp.path / "nodes.inc");

  ASSERT_TRUE(test_support::replace_file(temp.file("nodes.inc"), "new\n"));
  EXPECT_TRUE(fs::is_symlink(temp.path / "nodes.inc"));
  EXPECT_EQ(fs::read_symlink(temp.path / "nodes.inc"), fs::path("real") / "nodes.real");
  EXPECT_EQ(read_file(temp.path / "real" / "nodes.real"), "new\n");
  EXPECT_EQ(permission_bits(temp.path / "real" / "nodes.real"),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(names_in(temp.path), (std::vector<std::string>{"nodes.inc", "real"}));
  EXPECT_EQ(names_in(temp.path / "real"), (std::vector<std::string>{"nodes.real"}));
}

// A name so long that a temporary name beside it may not fit: whatever the
// outcome, the file is either the new one or the old one, and nothing else
// is left behind.
TEST(PosixReplaceFile, NeverHalfWritten) {
  TempDir temp;
  const std::string name(250, 'n');
  write_file(temp.path / name, "old\n");
  const bool replaced = test_support::replace_file(temp.file(name), "new\n");
  EXPECT_EQ(read_file(temp.path / name), replaced ? "new\n" : "old\n");
  EXPECT_EQ(names_in(temp.path), (std::vector<std::string>{name}));
}

// --- the file operations ------------------------------------------------

// Writes of every size, from a byte to some megabytes at once: the file
// holds them exactly, in order.
TEST(PosixFileOperations, WritesOfAnySizeMakeTheFileExactly) {
  TempDir temp;
  const platform::FileSystem files = platform::real_file_system();
  const std::string content = numbered_lines((std::size_t{6} << 20) + 3);
  platform::TemporaryFile file;
  ASSERT_TRUE(files.create_beside(temp.file("nodes.inc"), file));
  unsigned state = 99;
  std::size_t done = 0;
  while (done < content.size()) {
    state = state * 1103515245U + 12345U;
    const std::size_t size =
        (state >> 8) % 8 == 0 ? (state >> 12) % (std::size_t{3} << 20) : (state >> 12) % 5000;
    const std::size_t taken = std::min(size, content.size() - done);
    ASSERT_TRUE(files.write(file, std::string_view(content).substr(done, taken))) << done;
    done += taken;
  }
  ASSERT_TRUE(files.flush_to_disk(file));
  ASSERT_TRUE(files.close(file));
  ASSERT_TRUE(files.rename_over_target(file));
  files.flush_directory(file);
  // Compared as a whole: a failure would not print megabytes.
  EXPECT_TRUE(read_file(temp.path / "nodes.inc") == content);
  EXPECT_EQ(names_in(temp.path), (std::vector<std::string>{"nodes.inc"}));
}

// The system's refusal is the operation's answer: a write fails while the
// file's descriptor is open for reading only, a flush to disk while it
// refers to /dev/null, which takes writes but cannot be flushed. Both
// would succeed again once it refers to the file.
TEST(PosixFileOperations, ARefusedWriteOrFlushFailsAtOnce) {
  const struct {
    const char* what;
    bool write_fails;
  } cases[] = {
      {"the write", true},
      {"the flush", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    const platform::FileSystem files = platform::real_file_system();
    platform::TemporaryFile file;
    ASSERT_TRUE(files.create_beside(temp.file("nodes.inc"), file));
    const int fd = static_cast<int>(file.handle);
    const int own_file = ::dup(fd);
    const int other =
        c.write_fails ? ::open(file.name.c_str(), O_RDONLY) : ::open("/dev/null", O_WRONLY);
    ASSERT_GE(own_file, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::dup2(other, fd), fd);
    ::close(other);
    EXPECT_EQ(files.write(file, "node 2:999/1@fidonet a.example - # op\n"), !c.write_fails);
    EXPECT_EQ(files.flush_to_disk(file), c.write_fails);
    ASSERT_EQ(::dup2(own_file, fd), fd);
    ::close(own_file);
    EXPECT_TRUE(files.write(file, "more\n"));
    EXPECT_TRUE(files.flush_to_disk(file));
    EXPECT_TRUE(files.close(file));
    EXPECT_TRUE(files.remove(file));
    EXPECT_TRUE(names_in(temp.path).empty());
  }
}

// In a child process with a file size limit of 1,000 bytes and SIGXFSZ at
// its default, which ends a process that writes past the limit: once the
// process is prepared, the write that goes past it fails instead, and the
// process goes on to remove its file.
TEST(PosixFileOperations, AWritePastTheFileSizeLimitFails) {
  TempDir temp;
  const std::string path = temp.file("nodes.inc");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    platform::prepare_process();
    const platform::FileSystem files = platform::real_file_system();
    platform::TemporaryFile file;
    const bool created = files.create_beside(path, file);
    const bool small_written = created && files.write(file, std::string(600, 'x'));
    const bool large_written = created && files.write(file, std::string(600, 'y'));
    const bool cleaned = created && files.close(file) && files.remove(file);
    ::_exit(small_written && !large_written && cleaned ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal "
                                 << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  EXPECT_TRUE(names_in(temp.path).empty());
}

// Under the lock of a directory, the temporary files that dead runs left
// there are removed: files of exactly the temporary files' pattern
// (".nodemill-", a process id, "-", six letters or digits, ".tmp") and
// nothing else, neither an operator's own file of a like name nor the
// name of an earlier version's temporary files, and never one of this
// process's own.
TEST(PosixFileOperations, StaleTemporariesGoOthersStay) {
  TempDir temp;
  const platform::FileSystem files = platform::real_file_system();
  platform::TemporaryFile own;
  ASSERT_TRUE(files.create_beside(temp.file("nodes.inc"), own));
  const std::string own_name = fs::path(own.name).filename().string();
  EXPECT_EQ(own_name.substr(0, own_name.size() - 11), ".nodemill-" + std::to_string(::getpid()));
  for (const char* name : {".nodemill-4242-AbC123.tmp", ".nodemill-1-zz9zz9.tmp"}) {
    write_file(temp.path / name, "left by a killed run\n");
  }
  const std::vector<std::string> not_ours = {".nodemill-backup",
                                             ".nodemill-AbC123",
                                             ".nodemill-4242-AbC12.tmp",
                                             ".nodemill-4242-AbC1234.tmp",
                                             ".nodemill-4242-AbC123",
                                             ".nodemill--AbC123.tmp",
                                             ".nodemill-0042-AbC123.tmp",
                                             ".nodemill-42x-AbC123.tmp",
                                             ".nodemill-4242-AbC-23.tmp",
                                             "x.nodemill-4242-AbC123.tmp",
                                             ".nodemill-12345678901-AbC123.tmp"};
  for (const std::string& name : not_ours) {
    write_file(temp.path / name, "not ours\n");
  }
  fs::create_directory(temp.path / ".nodemill-4242-Dir123.tmp");
  platform::DirectoryLock lock;
  ASSERT_TRUE(files.find_lock_directory(temp.file("nodes.inc"), lock));
  ASSERT_EQ(files.lock_directory(lock, 0), platform::LockResult::taken);
  files.remove_stale_temporaries(lock);
  files.unlock_directory(lock);
  std::vector<std::string> expected = not_ours;
  expected.push_back(".nodemill-4242-Dir123.tmp");
  expected.push_back(own_name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(temp.path), expected);
  EXPECT_TRUE(files.close(own));
  EXPECT_TRUE(files.remove(own));
}

// A symbolic link at the name of a list made in the nodelist folder is
// replaced by the new file, its target left as it was; at an output
// file's name it is followed, and stays a link. The lock is taken on the
// folder of the name in the first case, of the target in the second.
TEST(PosixFileOperations, ALinkAtTheNameIsReplacedOrFollowed) {
  for (const platform::LinkAtName link :
       {platform::LinkAtName::replaced, platform::LinkAtName::followed}) {
    const bool replaced = link == platform::LinkAtName::replaced;
    TempDir temp;
    fs::create_directory(temp.path / "fido");
    fs::create_directory(temp.path / "outside");
    write_file(temp.path / "outside" / "list.txt", "outside\n");
    fs::permissions(temp.path / "outside" / "list.txt", fs::perms(0640));
    fs::create_symlink("../outside/list.txt", temp.path / "fido" / "NODELIST.129");
    const std::string path = temp.file("fido/NODELIST.129");
    const platform::FileSystem files = platform::real_file_system();
    platform::DirectoryLock lock;
    lock.link = link;
    ASSERT_TRUE(files.find_lock_directory(path, lock));
    EXPECT_EQ(lock.directory, fs::canonical(temp.path / (replaced ? "fido" : "outside")).string());
    platform::TemporaryFile file;
    file.mode = platform::WriteMode::exact;
    file.link = link;
    ASSERT_TRUE(files.create_beside(path, file));
    ASSERT_TRUE(files.write(file, "new list\n"));
    ASSERT_TRUE(files.flush_to_disk(file));
    ASSERT_TRUE(files.close(file));
    ASSERT_TRUE(files.rename_over_target(file));
    EXPECT_TRUE(files.flush_directory(file));
    EXPECT_EQ(fs::is_symlink(temp.path / "fido" / "NODELIST.129"), !replaced);
    EXPECT_EQ(read_file(temp.path / "fido" / "NODELIST.129"), "new list\n");
    EXPECT_EQ(read_file(temp.path / "outside" / "list.txt"), replaced ? "outside\n" : "new list\n");
    // A replaced link gives its target's permission bits to nothing; a
    // followed one keeps them on the target.
    if (!replaced) {
      EXPECT_EQ(permission_bits(temp.path / "outside" / "list.txt"), fs::perms(0640));
    }
    EXPECT_EQ(names_in(temp.path / "fido"), (std::vector<std::string>{"NODELIST.129"}));
    EXPECT_EQ(names_in(temp.path / "outside"), (std::vector<std::string>{"list.txt"}));
  }
}

// A lock another holder keeps for the whole wait is busy, and the system
// tells which process holds it (Linux lists it in /proc/locks). Another
// open of the directory in this process holds it here.
TEST(PosixFileOperations, ABusyLockNamesItsHolder) {
  TempDir temp;
  const platform::FileSystem files = platform::real_file_system();
  platform::DirectoryLock held;
  ASSERT_TRUE(files.find_lock_directory(temp.file("nodes.inc"), held));
  ASSERT_EQ(files.lock_directory(held, 0), platform::LockResult::taken);
  platform::DirectoryLock waiting;
  ASSERT_TRUE(files.find_lock_directory(temp.file("routes.txt"), waiting));
  EXPECT_EQ(files.lock_directory(waiting, 0), platform::LockResult::busy);
#ifdef __linux__
  EXPECT_EQ(waiting.holder, static_cast<long>(::getpid()));
#else
  EXPECT_EQ(waiting.holder, 0);
#endif
  files.unlock_directory(held);
  EXPECT_EQ(files.lock_directory(waiting, 0), platform::LockResult::taken);
  files.unlock_directory(waiting);
}

}  // namespace

#endif  // _WIN32
