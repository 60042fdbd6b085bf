// What only the Windows file layer does: hidden and system entries, drive
// and separator forms of paths, 8-bit names through the ANSI functions,
// binary reading, and the attributes and refusals of replaced files.
#ifdef _WIN32

#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/local_write_time.h"
#include "support/platform_files.h"
#include "support/replace_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::content_opened;
using test_support::read_file;
using test_support::sorted_listing;
using test_support::TempDir;
using test_support::write_file;

// Dates a file or directory at noon on 15 June of `year`, local time.
void date_entry(const std::string& path, int year) {
  test_support::set_local_write_time(path, {year, 6, 15, 12, 0});
}

// Creates the file `path` through the ANSI function, so that an 8-bit name
// is taken as it is.
void create_ansi_file(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
}

void set_attributes(const std::string& path, DWORD attributes) {
  ASSERT_TRUE(SetFileAttributesA(path.c_str(), attributes)) << path;
}

DWORD attributes_of(const std::string& path) {
  return GetFileAttributesA(path.c_str());
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  for (const platform::DirEntry& entry : sorted_listing(directory)) {
    names.push_back(entry.name);
  }
  return names;
}

// Hidden and system entries are listed like any other, with the directory
// given with either separator or none.
TEST(Win32ListDirectory, HiddenAndSystemEntriesWithEverySeparator) {
  TempDir temp;
  const int year = platform::current_local_year();
  write_file(temp.path / "hidden.045", "b");
  date_entry(temp.file("hidden.045"), year - 3);
  set_attributes(temp.file("hidden.045"), FILE_ATTRIBUTE_HIDDEN);
  write_file(temp.path / "system.046", "c");
  date_entry(temp.file("system.046"), year - 2);
  set_attributes(temp.file("system.046"), FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY);
  fs::create_directory(temp.path / "nodelist");
  date_entry(temp.file("nodelist"), year - 1);

  const std::string plain = temp.path.string();
  for (const std::string& directory : {plain + "\\", plain + "/", plain}) {
    const std::vector<platform::DirEntry> entries = sorted_listing(directory);
    ASSERT_EQ(entries.size(), 3u) << directory;
    EXPECT_EQ(entries[0].name, "hidden.045");
    EXPECT_EQ(entries[0].write_year, year - 3);
    EXPECT_EQ(entries[1].name, "nodelist");
    EXPECT_EQ(entries[1].write_year, year - 1);
    EXPECT_EQ(entries[2].name, "system.046");
    EXPECT_EQ(entries[2].write_year, year - 2);
  }
  set_attributes(temp.file("system.046"), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32ListDirectory, ADriveAloneListsItsCurrentDirectory) {
  TempDir temp;
  write_file(temp.path / "nodelist.045", "a");
  const fs::path before = fs::current_path();
  fs::current_path(temp.path);
  const std::string drive = temp.path.string().substr(0, 2);
  std::vector<platform::DirEntry> entries;
  platform::InputFailure failure;
  const bool listed = platform::list_directory(drive, entries, failure);
  fs::current_path(before);
  ASSERT_EQ(drive[1], ':');
  ASSERT_TRUE(listed);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "nodelist.045");
}

TEST(Win32EightBitNames, PassThroughListingReadingAndWriting) {
  TempDir temp;
  // Put together as texts: std::filesystem::path would convert the bytes.
  const std::string directory = temp.slashed();
  const std::string name =
      "n\xf6"
      "delist.\xe4"
      "45";
  create_ansi_file(directory + name, "8-bit \xff\n");
  EXPECT_EQ(names_in(directory), (std::vector<std::string>{name}));
  EXPECT_EQ(content_opened(directory + name), "8-bit \xff\n");
  const std::string output =
      "n\xfc"
      "des.inc";
  ASSERT_TRUE(test_support::replace_file(directory + output, "\xe9\n"));
  EXPECT_EQ(names_in(directory), (std::vector<std::string>{name, output}));
  EXPECT_EQ(content_opened(directory + output), "\xe9\r\n");
}

TEST(Win32OpenForReading, ReadsBytesAsTheyAre) {
  TempDir temp;
  const std::string bytes =
      "a\r\nb\rc\n\x1a"
      "d";
  write_file(temp.path / "nodelist.001", bytes);
  fs::create_directory(temp.path / "nodelist.002");
  EXPECT_EQ(content_opened(temp.file("nodelist.001")), bytes);
  EXPECT_EQ(content_opened(temp.file("NODELIST.001")), bytes);
  // Windows cannot open a directory as a file.
  EXPECT_EQ(content_opened(temp.file("nodelist.002")), "(none)");
  EXPECT_EQ(content_opened(temp.file("missing")), "(none)");
  EXPECT_EQ(content_opened(""), "(none)");
}

// --- replacing a file ---------------------------------------------------

TEST(Win32ReplaceFile, NewFilesWhereverThePathPoints) {
  TempDir temp;
  fs::create_directory(temp.path / "binkd");
  ASSERT_TRUE(test_support::replace_file(temp.file("binkd\\nodes.inc"), "a\n"));
  ASSERT_TRUE(test_support::replace_file(temp.slashed() + "binkd/routes.txt", "b\n"));
  EXPECT_EQ(names_in(temp.file("binkd\\")), (std::vector<std::string>{"nodes.inc", "routes.txt"}));
  // A bare name is written in the current directory.
  const fs::path before = fs::current_path();
  fs::current_path(temp.path);
  const bool bare = test_support::replace_file("Nodes.Inc", "c\n");
  fs::current_path(before);
  ASSERT_TRUE(bare);
  EXPECT_EQ(names_in(temp.slashed()), (std::vector<std::string>{"Nodes.Inc", "binkd"}));
  EXPECT_EQ(read_file(temp.path / "Nodes.Inc"), "c\r\n");
}

TEST(Win32ReplaceFile, HiddenAndSystemFilesStaySo) {
  TempDir temp;
  const std::string path = temp.file("nodes.inc");
  write_file(path, "old\n");
  set_attributes(path, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(test_support::replace_file(path, "new\n"));
  EXPECT_EQ(read_file(path), "new\r\n");
  const DWORD attributes = attributes_of(path);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_SYSTEM, 0u);
  EXPECT_EQ(names_in(temp.slashed()), (std::vector<std::string>{"nodes.inc"}));
  set_attributes(path, FILE_ATTRIBUTE_NORMAL);
}

// A path that names a directory, and a read-only file, which Windows does
// not let a program replace: both fail and leave everything as it was.
TEST(Win32ReplaceFile, ADirectoryPathOrAReadOnlyFileFails) {
  TempDir temp;
  EXPECT_FALSE(test_support::replace_file(temp.slashed(), "new\n"));
  EXPECT_FALSE(test_support::replace_file(temp.path.string() + "/", "new\n"));
  EXPECT_TRUE(names_in(temp.slashed()).empty());

  write_file(temp.path / "routes.txt", "old\n");
  set_attributes(temp.file("routes.txt"), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(test_support::replace_file(temp.file("routes.txt"), "new\n"));
  EXPECT_NE(attributes_of(temp.file("routes.txt")) & FILE_ATTRIBUTE_READONLY, 0u);
  set_attributes(temp.file("routes.txt"), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(read_file(temp.path / "routes.txt"), "old\n");
  EXPECT_EQ(names_in(temp.slashed()), (std::vector<std::string>{"routes.txt"}));
}

// A file that another program holds open without sharing deletion (as the
// C runtime opens files) cannot be replaced on Windows; it stays whole.
TEST(Win32ReplaceFile, AFileHeldOpenElsewhereStaysWhole) {
  TempDir temp;
  const std::string path = temp.file("nodes.inc");
  write_file(path, "old\n");
  std::FILE* reader = std::fopen(path.c_str(), "rb");
  ASSERT_NE(reader, nullptr);
  const bool replaced = test_support::replace_file(path, "new\n");
  std::fclose(reader);
  EXPECT_EQ(read_file(path), replaced ? "new\r\n" : "old\n");
  EXPECT_EQ(names_in(temp.slashed()), (std::vector<std::string>{"nodes.inc"}));
}

// Under the lock of a directory, the temporary files that dead runs left
// there are removed: files of exactly the temporary files' pattern ("~nm",
// a process id, "_", eight hexadecimal digits, ".tmp") and nothing else,
// neither an operator's file of a like name nor the name of an earlier
// version's temporary files, and never one of this process's own, though
// it could be deleted open.
TEST(Win32ReplaceFile, StaleTemporariesGoOthersStay) {
  TempDir temp;
  const platform::FileSystem files = platform::real_file_system();
  platform::TemporaryFile own;
  ASSERT_TRUE(files.create_beside(temp.file("nodes.inc"), own));
  const std::string own_name = fs::path(own.name).filename().string();
  EXPECT_EQ(own_name.substr(0, own_name.size() - 13),
            "~nm" + std::to_string(GetCurrentProcessId()));
  for (const char* name : {"~nm4242_0123abcd.tmp", "~nm17_ffffffff.tmp"}) {
    write_file(temp.path / name, "left by a killed run\n");
  }
  std::vector<std::string> expected = {
      "~nm4242_0.tmp",    "~nmbackup.tmp",        "~nm4242_0123abc.tmp",  "~nm4242_0123abcde.tmp",
      "~nm_0123abcd.tmp", "~nm4242_0123abcg.tmp", "~nm4242_0123abcd.txt", "nm4242_0123abcd.tmp"};
  for (const std::string& name : expected) {
    write_file(temp.path / name, "not ours\n");
  }
  platform::DirectoryLock lock;
  ASSERT_TRUE(files.find_lock_directory(temp.file("nodes.inc"), lock));
  ASSERT_EQ(files.lock_directory(lock, 0), platform::LockResult::taken);
  files.remove_stale_temporaries(lock);
  files.unlock_directory(lock);
  expected.push_back(own_name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(temp.slashed()), expected);
  EXPECT_TRUE(files.close(own));
  EXPECT_TRUE(files.remove(own));
}

}  // namespace

#endif  // _WIN32
