// Opening input files: only a regular file is read (a directory opens
// where the system allows it, and its reading fails); a named pipe or a
// device, whose reading could wait or never end, cannot be opened. Each
// failure comes with its reason: the system's own text, or the program's
// for what it refuses itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempDir;
using test_support::write_file;

// What open_for_reading and read_bytes make of `path`: "(none: REASON)"
// when it cannot be opened, "read error: REASON" when it opens but cannot
// be read, else the content. Something other than a file or directory
// that opens anyway is not read, since its reading could wait or never
// end: "(opened)".
std::string opened(const std::string& path) {
  platform::InputFailure failure;
  std::FILE* file = platform::open_for_reading(path, failure);
  if (file == nullptr) {
    return "(none: " + failure.reason + ")";
  }
  if (fs::is_other(path)) {
    std::fclose(file);
    return "(opened)";
  }
  std::string content;
  char buffer[256];
  std::size_t n = 0;
  std::string reason;
  bool read = true;
  while ((read = platform::read_bytes(file, buffer, sizeof buffer, n, reason)) && n > 0) {
    content.append(buffer, n);
  }
  std::fclose(file);
  return read ? content : "read error: " + reason;
}

#ifndef _WIN32

// A named pipe at `path`, made with the system's mkfifo command.
void make_fifo(const fs::path& path) {
  const std::string command = "mkfifo '" + path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(OpenForReading, OnlyRegularFilesAndDirectoriesOpen) {
  TempDir temp;
  write_file(temp.path / "NODELIST.122", "Zone,2\n");
  fs::create_directory(temp.path / "dir");
  make_fifo(temp.path / "FIFO.123");
  fs::create_symlink(temp.path / "FIFO.123", temp.path / "link-to-fifo");
  fs::create_symlink(temp.path / "NODELIST.122", temp.path / "link-to-file");
  // A writer holds the pipe open, so that an opening that waited for one
  // would return at once and show here instead of hanging the test.
  std::FILE* writer = std::fopen((temp.path / "FIFO.123").c_str(), "r+");
  ASSERT_NE(writer, nullptr);

  const struct {
    std::string path;
    const char* result;
  } cases[] = {
      {temp.file("NODELIST.122"), "Zone,2\n"},
      {temp.file("nodelist.122"), "Zone,2\n"},  // found in another letter case
      {temp.file("link-to-file"), "Zone,2\n"},
      // Opens as before; reading it fails.
      {temp.file("dir"), "read error: Is a directory"},
      {temp.file("FIFO.123"), "(none: keine regulaere Datei, sondern eine Pipe)"},
      {temp.file("link-to-fifo"), "(none: keine regulaere Datei, sondern eine Pipe)"},
      // A device whose reading never ends.
      {"/dev/zero", "(none: keine regulaere Datei, sondern ein Geraet)"},
      {"/dev/null", "(none: keine regulaere Datei, sondern ein Geraet)"},
      {temp.file("missing"), "(none: No such file or directory)"},
      {temp.file("NODELIST.122/x"), "(none: Not a directory)"},
      {"", "(none: No such file or directory)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opened(c.path), c.result) << c.path;
  }
  std::fclose(writer);
}

#else

TEST(OpenForReading, OnlyFilesOnDiskOpen) {
  TempDir temp;
  write_file(temp.path / "NODELIST.122", "Zone,2\n");
  fs::create_directory(temp.path / "dir");
  const struct {
    std::string path;
    const char* result;  // "(none: ...)": not opened, for the system's reason
  } cases[] = {
      {temp.file("NODELIST.122"), "Zone,2\n"},
      {temp.file("nodelist.122"), "Zone,2\n"},
      {temp.file("dir"), "(none: ...)"},  // a directory does not open on Windows
      {"NUL", "(none: keine regulaere Datei, sondern ein Geraet)"},
      {"nul", "(none: keine regulaere Datei, sondern ein Geraet)"},
      {temp.file("missing"), "(none: ...)"},
      {"", "(none: ...)"},
  };
  for (const auto& c : cases) {
    const std::string result = opened(c.path);
    if (std::string(c.result) != "(none: ...)") {
      EXPECT_EQ(result, c.result) << c.path;
      continue;
    }
    // The system's own message, without its line end.
    EXPECT_EQ(result.rfind("(none: ", 0), 0u) << c.path << ": " << result;
    EXPECT_GT(result.size(), std::string("(none: )").size()) << c.path;
    EXPECT_EQ(result.find_first_of("\r\n"), std::string::npos) << c.path << ": " << result;
  }
}

#endif

}  // namespace
