// What only the POSIX file layer does: paths that do not exist as written
// are looked up without regard to letter case, a replaced file keeps its
// permission bits, stays reachable through a symbolic link and stays whole
// for a reader that has it open, and a file is written and flushed to the
// disk beside the program while it is being written, without losing a
// failure.
#ifndef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
  const bool listed = platform::list_directory("fido/", entries);
  fs::current_path(before);
  EXPECT_EQ(found, "relative");
  EXPECT_TRUE(listed);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "NODELIST.122");
}

TEST_F(CaseInsensitiveLookup, ListingALowercasedDirectory) {
  add("Fido/Nodelist/NODELIST.122", "a");
  std::vector<platform::DirEntry> entries;
  ASSERT_TRUE(platform::list_directory(temp.file("fido/nodelist/"), entries));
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

// --- writing beside the program -----------------------------------------

// Writes of every size, from a byte to more than the system is handed at
// once, with the file flushed now and then while it is written: the file
// holds them exactly, in order.
TEST(PosixBackgroundWrites, WritesOfAnySizeMakeTheFileExactly) {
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
        (state >> 8) % 8 == 0 ? (state >> 12) % (std::size_t{700} << 10) : (state >> 12) % 5000;
    const std::size_t taken = std::min(size, content.size() - done);
    ASSERT_TRUE(files.write(file, std::string_view(content).substr(done, taken))) << done;
    done += taken;
  }
  ASSERT_TRUE(files.flush_to_disk(file));
  ASSERT_TRUE(files.close(file));
  ASSERT_TRUE(files.rename_over_target(file));
  // Compared as a whole: a failure would not print megabytes.
  EXPECT_TRUE(read_file(temp.path / "nodes.inc") == content);
}

// A write or flush that fails while the file is still being written fails
// a later write, every write after it and the flush at the commit, even
// once a new write and flush would succeed: a system reports a lost
// write-back to one flush only. Here they fail while the file's descriptor
// refers to something else, and would succeed again once it refers to the
// file.
TEST(PosixBackgroundWrites, AFailureFailsEveryLaterWriteAndTheCommit) {
  const struct {
    const char* what;
    int flags;
  } cases[] = {
      {"flushes fail: /dev/null takes writes but cannot be flushed", O_WRONLY},
      {"writes fail: the file itself open for reading only", O_RDONLY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    const platform::FileSystem files = platform::real_file_system();
    platform::TemporaryFile file;
    ASSERT_TRUE(files.create_beside(temp.file("nodes.inc"), file));
    const int fd = static_cast<int>(file.handle);
    const int own_file = ::dup(fd);
    const int other = ::open(c.flags == O_RDONLY ? file.name.c_str() : "/dev/null", c.flags);
    ASSERT_GE(own_file, 0);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::dup2(other, fd), fd);
    ::close(other);
    // The writes and flushes run beside the program, so their failure
    // shows in a later write; within the time, many have been handed on.
    const std::string stretch(std::size_t{1} << 20, 'x');
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool failed = false;
    while (!failed && std::chrono::steady_clock::now() < deadline) {
      failed = !files.write(file, stretch);
    }
    ASSERT_EQ(::dup2(own_file, fd), fd);
    ::close(own_file);
    ASSERT_TRUE(failed);
    EXPECT_FALSE(files.write(file, "more\n"));
    EXPECT_FALSE(files.flush_to_disk(file));
    EXPECT_TRUE(files.close(file));
    EXPECT_TRUE(files.remove(file));
    EXPECT_TRUE(names_in(temp.path).empty());
  }
}

// A file closed while writes and flushes of it may still run, as an
// abandoned one is: the close waits for them, so that the descriptor's
// number, which the next file opened may get, is no longer used by them,
// and a write after the close fails. The next file is written whole.
TEST(PosixBackgroundWrites, ClosingWhileWritesRun) {
  TempDir temp;
  const platform::FileSystem files = platform::real_file_system();
  const std::string content = numbered_lines((std::size_t{3} << 20) + 5);
  for (int round = 0; round < 5; ++round) {
    platform::TemporaryFile abandoned;
    ASSERT_TRUE(files.create_beside(temp.file("nodes.inc"), abandoned)) << round;
    ASSERT_TRUE(files.write(abandoned, content)) << round;
    EXPECT_TRUE(files.close(abandoned)) << round;
    EXPECT_FALSE(files.write(abandoned, "more\n")) << round;
    EXPECT_TRUE(files.remove(abandoned)) << round;
    ASSERT_TRUE(test_support::replace_file(temp.file("routes.txt"), content)) << round;
    EXPECT_TRUE(read_file(temp.path / "routes.txt") == content) << round;
    EXPECT_EQ(names_in(temp.path), (std::vector<std::string>{"routes.txt"})) << round;
  }
}

}  // namespace

#endif  // _WIN32
