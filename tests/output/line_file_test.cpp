// A file's turn: the announcement, the content exactly as written, an
// empty list, and the failures that must leave an existing file as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

#include "output/line_file.h"
#include "support/capture_console.h"
#include "support/disk_files.h"
#include "support/temp_dir.h"

namespace {

using test_support::on_disk;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using LineList = std::vector<std::string>;

// The lines written one by one into the file begun for `path`, as the
// program writes them while it scans, then the file's turn.
bool write_line_file(const std::string& path, const LineList& lines, const Console& console) {
  const platform::FileSystem files = platform::real_file_system();
  OutputFile file;
  begin_output_file(file, files, path);
  for (const std::string& line : lines) {
    append_to_output_file(file, line);
  }
  return commit_and_report_line_file(path, file, console);
}

TEST(LineFile, AnnouncesThenWritesTheLinesExactly) {
  TempDir dir;
  const std::string path = dir.file("nodes.inc");
  const LineList lines = {"node 2:999/123@fidonet bbs.host.example - # jane_doe\n",
                          "2:999/123.0 2:999/123.* \n", "node 2:998/130@fidonet a.example - # \n"};
  CaptureConsole capture;
  EXPECT_TRUE(write_line_file(path, lines, capture.console()));
  EXPECT_EQ(capture.out, "erstelle Datei: " + path + "\n");
  EXPECT_EQ(capture.err, "");
  EXPECT_EQ(read_file(path), on_disk(lines[0] + lines[1] + lines[2]));
}

TEST(LineFile, ReplacesEarlierContentAsAWhole) {
  TempDir dir;
  const std::string path = dir.file("nodes.inc");
  write_file(path, "a much longer earlier content that must not survive in any part\n");
  CaptureConsole capture;
  EXPECT_TRUE(write_line_file(path, {"short\n"}, capture.console()));
  EXPECT_EQ(read_file(path), on_disk("short\n"));
  EXPECT_EQ(capture.err, "");
}

TEST(LineFile, EmptyListCreatesOrEmptiesTheFile) {
  TempDir dir;
  const std::string fresh = dir.file("fresh.inc");
  const std::string existing = dir.file("existing.inc");
  write_file(existing, "node 2:999/1@fidonet old.example - # old\n");

  CaptureConsole capture;
  EXPECT_TRUE(write_line_file(fresh, {}, capture.console()));
  EXPECT_TRUE(write_line_file(existing, {}, capture.console()));
  EXPECT_EQ(capture.out, "erstelle Datei: " + fresh + "\nerstelle Datei: " + existing + "\n");
  EXPECT_EQ(capture.err, "");
  ASSERT_TRUE(std::filesystem::exists(fresh));
  EXPECT_EQ(std::filesystem::file_size(fresh), 0U);
  EXPECT_EQ(std::filesystem::file_size(existing), 0U);
}

// The message of a file that was not written, then the system's reason on
// a line of its own: `posix_reason`, strerror's text, on POSIX, and a text
// of the system's on one line elsewhere.
void expect_not_written(const std::string& err, const std::string& path,
                        const std::string& posix_reason) {
  const std::string message = "FEHLER: Fehler beim Schreiben von " + path + "\n";
#ifdef _WIN32
  static_cast<void>(posix_reason);
  ASSERT_EQ(err.substr(0, message.size() + 7), message + "Grund: ") << err;
  const std::string why = err.substr(message.size() + 7);
  EXPECT_GT(why.size(), 1U) << err;
  EXPECT_EQ(why.find('\n'), why.size() - 1) << err;
  EXPECT_EQ(why.find('\r'), std::string::npos) << err;
#else
  EXPECT_EQ(err, message + "Grund: " + posix_reason + "\n");
#endif
}

TEST(LineFile, MissingDirectoryIsReportedOnStandardError) {
  TempDir dir;
  const std::string path = dir.file("missing") + "/nodes.inc";
  CaptureConsole capture;
  EXPECT_FALSE(write_line_file(path, {"node x\n"}, capture.console()));
  EXPECT_EQ(capture.out, "erstelle Datei: " + path + "\n");
  expect_not_written(capture.err, path, "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(dir.path / "missing"));
}

TEST(LineFile, EmptyPathIsAFileThatCannotBeWritten) {
  CaptureConsole capture;
  EXPECT_FALSE(write_line_file("", {"node x\n"}, capture.console()));
  EXPECT_EQ(capture.out, "erstelle Datei: \n");
  expect_not_written(capture.err, "", "No such file or directory");
}

// A directory standing where the file should be: reported, and the
// directory with what it holds is left alone.
TEST(LineFile, DirectoryInPlaceOfTheFileKeepsItsContent) {
  TempDir dir;
  const std::string path = dir.file("nodes.inc");
  std::filesystem::create_directory(path);
  const std::string inside = (std::filesystem::path(path) / "kept.txt").string();
  write_file(inside, "kept\n");
  CaptureConsole capture;
  EXPECT_FALSE(write_line_file(path, {"node x\n"}, capture.console()));
  expect_not_written(capture.err, path, "Is a directory");
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_EQ(read_file(inside), "kept\n");
}

#ifndef _WIN32
// Keeps a file-size limit for the time of one test: a write beyond it
// fails with "file too large" instead of ending the process.
struct FileSizeLimit {
  rlimit saved{};
  void (*saved_handler)(int) = nullptr;
  bool active = false;

  explicit FileSizeLimit(rlim_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &saved) != 0) {
      return;
    }
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    saved_handler = std::signal(SIGXFSZ, SIG_IGN);
    active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, saved_handler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

// A write that fails part-way: the earlier file stays complete and no
// temporary file is left behind.
TEST(LineFile, WriteFailingPartWayKeepsTheExistingFile) {
  TempDir dir;
  const std::string path = dir.file("nodes.inc");
  const std::string old_content = "node 2:999/1@fidonet old.example - # old\n";
  write_file(path, old_content);
  const LineList lines(2000, "node 2:999/123@fidonet bbs.host.example - # jane_doe\n");
  CaptureConsole capture;
  bool written = true;
  {
    FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.active);
    written = write_line_file(path, lines, capture.console());
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(capture.out, "erstelle Datei: " + path + "\n");
  expect_not_written(capture.err, path, "File too large");
  EXPECT_EQ(read_file(path), old_content);
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    static_cast<void>(entry);
    ++entries;
  }
  EXPECT_EQ(entries, 1U);
}
#endif

#ifdef _WIN32
// The node-line file held open by another program (as binkd may hold it
// while it reads its configuration) cannot be replaced on Windows: the
// routing file, though written, is then not put in place either, so the
// two never come from two runs.
TEST(LineFiles, TheFirstFileHeldOpenKeepsTheSecondOutToo) {
  TempDir dir;
  const std::string nodes = dir.file("nodes.inc");
  const std::string routes = dir.file("routes.txt");
  write_file(nodes, "old nodes\n");
  write_file(routes, "old routes\n");
  const platform::FileSystem files = platform::real_file_system();
  OutputFile nodes_file;
  OutputFile routes_file;
  ASSERT_TRUE(begin_output_file(nodes_file, files, nodes));
  ASSERT_TRUE(begin_output_file(routes_file, files, routes));
  ASSERT_TRUE(append_to_output_file(nodes_file, "new nodes\n"));
  ASSERT_TRUE(append_to_output_file(routes_file, "new routes\n"));
  std::FILE* reader = std::fopen(nodes.c_str(), "rb");
  ASSERT_NE(reader, nullptr);
  CaptureConsole capture;
  const bool finished = commit_and_report_line_files({{nodes, &nodes_file}, {routes, &routes_file}},
                                                     capture.console());
  std::fclose(reader);
  EXPECT_FALSE(finished);
  EXPECT_EQ(capture.err, "FEHLER: Fehler beim Schreiben von " + nodes +
                             "\nGrund: Access denied.\nFEHLER: " + routes +
                             " wird nicht ersetzt\nGrund: " + nodes +
                             " konnte nicht geschrieben werden, und beide Dateien kommen aus "
                             "einem Lauf\n");
  EXPECT_EQ(read_file(nodes), "old nodes\n");
  EXPECT_EQ(read_file(routes), "old routes\n");
  EXPECT_EQ(test_support::names_in(dir.slashed()),
            (std::vector<std::string>{"nodes.inc", "routes.txt"}));
}
#endif

}  // namespace
