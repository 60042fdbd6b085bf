// Opening input files: only a regular file is read (a directory opens
// where the system allows it, and its reading fails); a named pipe or a
// device, whose reading could wait or never end, cannot be opened.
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

// What open_for_reading makes of `path`: "(none)" when it cannot be
// opened, "read error" when it opens but cannot be read, else the content.
// Something other than a file or directory that opens anyway is not read,
// since its reading could wait or never end: "(opened)".
std::string opened(const std::string& path) {
  std::FILE* file = platform::open_for_reading(path);
  if (file == nullptr) {
    return "(none)";
  }
  if (fs::is_other(path)) {
    std::fclose(file);
    return "(opened)";
  }
  std::string content;
  char buffer[256];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    content.append(buffer, n);
  }
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? "read error" : content;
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
      {temp.file("dir"), "read error"},  // opens as before; reading it fails
      {temp.file("FIFO.123"), "(none)"},
      {temp.file("link-to-fifo"), "(none)"},
      {"/dev/zero", "(none)"},  // a device whose reading never ends
      {"/dev/null", "(none)"},
      {temp.file("missing"), "(none)"},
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
    const char* result;
  } cases[] = {
      {temp.file("NODELIST.122"), "Zone,2\n"},
      {temp.file("nodelist.122"), "Zone,2\n"},
      {temp.file("dir"), "(none)"},  // a directory does not open on Windows
      {"NUL", "(none)"},             // a device
      {"nul", "(none)"},
      {temp.file("missing"), "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(opened(c.path), c.result) << c.path;
  }
}

#endif

}  // namespace
