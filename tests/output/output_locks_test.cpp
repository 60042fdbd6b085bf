// The locks of the output directories: each directory locked once, in the
// order of the directories' names whatever the order of the paths, held
// until given up; a directory the system refuses stops only its own files.
#include "output/output_locks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/capture_console.h"
#include "support/disk_files.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"

namespace {

using test_support::FaultyFileSystem;
using test_support::TempDir;
using Calls = std::vector<std::string>;

TEST(OutputLocks, EachDirectoryOnceInTheOrderOfItsName) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "a");
  std::filesystem::create_directory(dir.path / "b");
  FaultyFileSystem faulty;
  const platform::FileSystem files = faulty.files();
  CaptureConsole capture;
  const std::string missing = dir.file("missing") + "/nodes.inc";
  {
    OutputLocks locks;
    ASSERT_TRUE(
        lock_output_directories(locks, files,
                                {dir.file("b") + "/nodes.inc", missing,
                                 dir.file("a") + "/routes.txt", dir.file("b") + "/other.txt"},
                                0, capture.console()));
    EXPECT_EQ(faulty.calls, (Calls{"lock a", "lock b"}));
    EXPECT_EQ(locks.held.size(), 2U);
    ASSERT_EQ(locks.refused.size(), 1U);
    EXPECT_EQ(locks.refused[0].first, missing);
    EXPECT_FALSE(locks.refused[0].second.empty());

    // The refused path's file fails with the system's reason, the others
    // are begun.
    OutputFile refused;
    EXPECT_FALSE(begin_locked_output_file(refused, locks, files, missing));
    EXPECT_EQ(refused.failure, locks.refused[0].second);
    OutputFile begun;
    EXPECT_TRUE(begin_locked_output_file(begun, locks, files, dir.file("a") + "/routes.txt"));
    abandon_output_file(begun);
    faulty.calls.clear();
  }
  // Given up as the locks end.
  EXPECT_EQ(faulty.calls, (Calls{"unlock a", "unlock b"}));
  EXPECT_EQ(capture.err, "");
}

// Held by another run for the whole wait: said on standard error, and the
// lock taken before it is given up again.
TEST(OutputLocks, ABusyDirectoryGivesUpEveryLock) {
  TempDir dir;
  std::filesystem::create_directory(dir.path / "a");
  std::filesystem::create_directory(dir.path / "b");
  FaultyFileSystem faulty;
  faulty.failing = test_support::FileStep::busy;
  faulty.failing_file = "b";
  const platform::FileSystem files = faulty.files();
  CaptureConsole capture;
  OutputLocks locks;
  EXPECT_FALSE(lock_output_directories(
      locks, files, {dir.file("b") + "/nodes.inc", dir.file("a") + "/routes.txt"}, 0,
      capture.console()));
  EXPECT_TRUE(locks.held.empty());
  EXPECT_EQ(faulty.calls, (Calls{"lock a", "lock b", "unlock a"}));
  EXPECT_EQ(capture.err, "FEHLER: " + dir.file("b") +
                             "/nodes.inc wird von einem anderen Lauf geschrieben\n"
                             "Grund: ein anderer Lauf (Prozess 4242) hielt die Sperre des "
                             "Verzeichnisses 0 Sekunden lang\n");
}

}  // namespace
