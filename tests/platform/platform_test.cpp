// What every platform's layer must give alike, whichever file implements
// it: the clock's year, directory listings with local write years, and
// output files replaced as a whole through the file operations, whose
// failures are reported. What only one platform does is tested in its own
// file beside this one.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/disk_files.h"
#include "support/local_write_time.h"
#include "support/platform_files.h"
#include "support/replace_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::names_in;
using test_support::numbered_lines;
using test_support::on_disk;
using test_support::read_file;
using test_support::replace_file;
using test_support::set_local_write_time;
using test_support::set_write_year;
using test_support::sorted_listing;
using test_support::TempDir;
using test_support::write_file;
using Names = std::vector<std::string>;

TEST(CurrentLocalYear, IsTheYearOfTheLocalClock) {
  const std::time_t now = std::time(nullptr);
  const int before = std::localtime(&now)->tm_year + 1900;
  const int year = platform::current_local_year();
  const std::time_t later = std::time(nullptr);
  const int after = std::localtime(&later)->tm_year + 1900;
  EXPECT_TRUE(year == before || year == after) << year;
  EXPECT_GE(year, 2024);
}

// --- list_directory -----------------------------------------------------

// A directory's path with a closing separator, as the locator gives it.
std::string slashed(const fs::path& directory) {
  return (directory / "").string();
}

TEST(ListDirectory, EveryEntryWithItsLocalWriteYear) {
  TempDir temp;
  const int year = platform::current_local_year();
  write_file(temp.path / "NODELIST.122", "a");
  set_write_year(temp.path / "NODELIST.122", year - 1);
  write_file(temp.path / ".hidden", "b");
  set_write_year(temp.path / ".hidden", year - 3);
  write_file(temp.path / "nodelist.045", "c");
  set_write_year(temp.path / "nodelist.045", year - 40);
  fs::create_directory(temp.path / "nodelist");
  set_write_year(temp.path / "nodelist", year - 2);

  const std::vector<platform::DirEntry> entries = sorted_listing(temp.slashed());
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].name, ".hidden");
  EXPECT_EQ(entries[0].write_year, year - 3);
  EXPECT_EQ(entries[1].name, "NODELIST.122");
  EXPECT_EQ(entries[1].write_year, year - 1);
  EXPECT_EQ(entries[2].name, "nodelist");
  EXPECT_EQ(entries[2].write_year, year - 2);
  EXPECT_EQ(entries[3].name, "nodelist.045");
  EXPECT_EQ(entries[3].write_year, year - 40);
}

// Half an hour after the turn of the year, local time, is still the old
// year in UTC east of Greenwich; half an hour before it is already the new
// year in UTC west of it. The tests run in a time zone away from UTC,
// where one of the two shows a year taken in UTC.
TEST(ListDirectory, TheWriteYearIsTheLocalYearAtTheTurnOfTheYear) {
  TempDir temp;
  const int year = platform::current_local_year() - 1;
  write_file(temp.path / "nodelist.001", "a");
  set_local_write_time(temp.path / "nodelist.001", {year, 1, 1, 0, 30});
  write_file(temp.path / "nodelist.365", "b");
  set_local_write_time(temp.path / "nodelist.365", {year - 1, 12, 31, 23, 30});

  const std::vector<platform::DirEntry> entries = sorted_listing(temp.slashed());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "nodelist.001");
  EXPECT_EQ(entries[0].write_year, year);
  EXPECT_EQ(entries[1].name, "nodelist.365");
  EXPECT_EQ(entries[1].write_year, year - 1);
}

// A directory that cannot be listed gives the system's reason, and tells
// one that does not exist from the others.
TEST(ListDirectory, ADirectoryThatCannotBeListed) {
  TempDir temp;
  write_file(temp.path / "file", "x");
  const struct {
    std::string directory;
    bool missing;
  } cases[] = {
      {slashed(temp.path / "missing"), true},
      {slashed(temp.path / "missing" / "deeper"), true},
      {std::string(), true},
      {slashed(temp.path / "file"), false},
  };
  for (const auto& c : cases) {
    std::vector<platform::DirEntry> entries{{"stale entry", 1999}};
    platform::InputFailure failure;
    EXPECT_FALSE(platform::list_directory(c.directory, entries, failure)) << c.directory;
    EXPECT_TRUE(entries.empty()) << c.directory;
    EXPECT_EQ(failure.missing, c.missing) << c.directory;
    EXPECT_FALSE(failure.reason.empty()) << c.directory;
    EXPECT_EQ(failure.reason.find_first_of("\r\n"), std::string::npos) << failure.reason;
  }
}

// --- replacing a file ---------------------------------------------------

TEST(ReplaceFile, WritesTheBytesAsATextFile) {
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"line feeds", "node 2:999/1@fidonet a.example - # sysop\n2:999/1.0 2:999/1.* \n"},
      {"no line feed at the end", "one\ntwo"},
      {"other bytes as they are", std::string("\r\x1a\xff\0z\n", 6)},
      {"empty", ""},
      {"a large file", numbered_lines((std::size_t{9} << 20) + 17)},
  };
  for (const auto& c : cases) {
    TempDir temp;
    write_file(temp.path / "nodes.inc", "earlier content, longer than any new one\n");
    ASSERT_TRUE(replace_file(temp.file("nodes.inc"), c.content)) << c.name;
    // Compared as a whole: a failure would not print megabytes.
    const std::string written = read_file(temp.path / "nodes.inc");
    EXPECT_TRUE(written == on_disk(c.content))
        << c.name << ": " << written.size() << " bytes for " << on_disk(c.content).size();
    EXPECT_EQ(names_in(temp.path), Names{"nodes.inc"}) << c.name;
  }
}

// A nodelist carries its own line ends: written byte for byte, on every
// platform, whatever its lines end in.
TEST(ReplaceFile, WritesTheBytesAsTheyAreWhenBegunSo) {
  std::string list = ";A Nodelist : 00000\r\nlone feed\nlone return\r\r\n";
  while (list.size() < (std::size_t{3} << 20)) {
    list += ",1,Sys,Town,Op,-Unpublished-,300,CM,IBN:host.example\r\n";
  }
  list += "\x1a";
  for (const std::string& content : {list, std::string("\n"), std::string()}) {
    TempDir temp;
    write_file(temp.path / "NODELIST.129", "earlier content, longer than one of the new ones\n");
    ASSERT_TRUE(replace_file(temp.file("NODELIST.129"), content, platform::WriteMode::exact));
    const std::string written = read_file(temp.path / "NODELIST.129");
    EXPECT_TRUE(written == content) << written.size() << " bytes for " << content.size();
    EXPECT_EQ(names_in(temp.path), Names{"NODELIST.129"});
  }
}

TEST(ReplaceFile, ANewFileGetsTheNameAsWritten) {
  TempDir temp;
  ASSERT_TRUE(replace_file(temp.file("Nodes.Inc"), "new\n"));
  EXPECT_EQ(names_in(temp.path), Names{"Nodes.Inc"});
  EXPECT_EQ(read_file(temp.path / "Nodes.Inc"), on_disk("new\n"));
}

TEST(ReplaceFile, WhatCannotBeReplacedStaysAsItWas) {
  TempDir temp;
  EXPECT_FALSE(replace_file(temp.file("missing") + "/nodes.inc", "new\n"));
  EXPECT_FALSE(replace_file("", "new\n"));
  EXPECT_TRUE(names_in(temp.path).empty());

  // A directory where the file should be, in any letter case.
  fs::create_directory(temp.path / "nodes.inc");
  write_file(temp.path / "nodes.inc" / "keep", "kept\n");
  EXPECT_FALSE(replace_file(temp.file("nodes.inc"), "new\n"));
  EXPECT_FALSE(replace_file(temp.file("NODES.INC"), "new\n"));
  EXPECT_TRUE(fs::is_directory(temp.path / "nodes.inc"));
  EXPECT_EQ(names_in(temp.path), Names{"nodes.inc"});
  EXPECT_EQ(names_in(temp.path / "nodes.inc"), Names{"keep"});
  EXPECT_EQ(read_file(temp.path / "nodes.inc" / "keep"), "kept\n");
}

// Each operation hands on the system's answer: once the file is closed it
// can be neither written nor brought to the disk, and once removed it can
// be neither renamed nor removed again.
TEST(FileOperations, ReportWhatTheSystemRefuses) {
  TempDir temp;
  const platform::FileSystem files = platform::real_file_system();
  const std::string path = temp.file("nodes.inc");
  write_file(path, "earlier\n");
  platform::TemporaryFile file;
  ASSERT_TRUE(files.create_beside(path, file));
  EXPECT_NE(file.name, file.target);
  EXPECT_EQ(names_in(temp.path).size(), 2u);
  ASSERT_TRUE(files.write(file, "new\n"));
  ASSERT_TRUE(files.flush_to_disk(file));
  ASSERT_TRUE(files.close(file));
  EXPECT_FALSE(files.write(file, "more\n"));
  EXPECT_FALSE(files.flush_to_disk(file));
  ASSERT_TRUE(files.remove(file));
  EXPECT_FALSE(files.remove(file));
  EXPECT_FALSE(files.rename_over_target(file));
  EXPECT_EQ(names_in(temp.path), Names{"nodes.inc"});
  EXPECT_EQ(read_file(path), "earlier\n");
}

// --- the directory locks ------------------------------------------------

using platform::LockResult;

// One holder at a time for a directory, whichever path into it names it:
// while the lock is held, another taking of it waits for as long as it may
// and is refused; once given up, it is taken at once. No lock file is left.
TEST(DirectoryLock, OneHolderAtATimeWhicheverPathNamesIt) {
  TempDir temp;
  fs::create_directory(temp.path / "out");
  const platform::FileSystem files = platform::real_file_system();
  platform::DirectoryLock first;
  platform::DirectoryLock second;
  ASSERT_TRUE(files.find_lock_directory(temp.file("out") + "/nodes.inc", first));
  ASSERT_TRUE(files.find_lock_directory(temp.file("out") + "/./routes.txt", second));
  EXPECT_EQ(first.directory, second.directory);
  ASSERT_EQ(files.lock_directory(first, 0), LockResult::taken);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(files.lock_directory(second, 1), LockResult::busy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_FALSE(second.failure.empty());
  files.unlock_directory(first);
  EXPECT_EQ(files.lock_directory(second, 0), LockResult::taken);
  files.unlock_directory(second);
  files.unlock_directory(second);  // a second time does nothing
  EXPECT_EQ(names_in(temp.path / "out"), Names{});
}

// A directory that is not there, or a file in its place, cannot be locked,
// and the system says why.
TEST(DirectoryLock, ADirectoryThatIsNotThereIsRefusedWithTheSystemsReason) {
  TempDir temp;
  write_file(temp.path / "plain", "a file\n");
  const platform::FileSystem files = platform::real_file_system();
  for (const std::string& path :
       {std::string(), temp.file("missing") + "/nodes.inc", temp.file("plain") + "/nodes.inc"}) {
    platform::DirectoryLock lock;
    const bool found = files.find_lock_directory(path, lock);
    const bool taken = found && files.lock_directory(lock, 0) == LockResult::taken;
    EXPECT_FALSE(taken) << path;
    EXPECT_FALSE(lock.failure.empty()) << path;
    EXPECT_EQ(lock.failure.find('\n'), std::string::npos) << path;
  }
  EXPECT_EQ(names_in(temp.path), Names{"plain"});
}

}  // namespace
