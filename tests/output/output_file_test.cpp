// Replacing an output file through the file operations, with each of them
// made to fail in turn: the steps run in their order (the bytes reach the
// disk before the file takes the earlier one's place), and a failure at
// any step is reported, ends the run with status 2, keeps the earlier file
// and leaves no temporary file behind.
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run.h"
#include "support/disk_files.h"
#include "support/faulty_file_system.h"
#include "support/temp_dir.h"
#include "text/primitives.h"

namespace {

using test_support::FaultyFileSystem;
using test_support::FileStep;
using test_support::names_in;
using test_support::on_disk;
using test_support::read_file;
using test_support::TempDir;
using test_support::write_file;

using Calls = std::vector<std::string>;  // the file operations, in order
using Names = std::vector<std::string>;  // the names in a directory

const std::string earlier_content = "node 2:999/1@fidonet earlier.example - # earlier\n";

// Writes `pieces` through an OutputFile over `files` and commits it.
bool write_in_pieces(const platform::FileSystem& files, const std::string& path,
                     const std::vector<std::string>& pieces) {
  OutputFile file;
  if (!begin_output_file(file, files, path)) {
    return false;
  }
  for (const std::string& piece : pieces) {
    if (!append_to_output_file(file, piece)) {
      return false;
    }
  }
  return commit_output_file(file);
}

std::string joined(const std::vector<std::string>& pieces) {
  std::string text;
  for (const std::string& piece : pieces) {
    text += piece;
  }
  return text;
}

// `total` bytes of node lines, the last one cut short.
std::string lines_of(std::size_t total) {
  std::string text;
  while (text.size() < total) {
    text += "node 2:999/1@fidonet bbs.example - # sysop\n";
  }
  text.resize(total);
  return text;
}

TEST(OutputFile, ThePiecesReachTheDiskBeforeTheFileTakesItsPlace) {
  const std::size_t piece = output_piece_size;
  const struct {
    const char* name;
    std::vector<std::string> appends;
    Calls writes;  // the write calls between create and flush
  } cases[] = {
      {"nothing appended", {}, {}},
      {"empty appends", {"", ""}, {}},
      {"small appends gathered", {lines_of(10), lines_of(20)}, {"write 30"}},
      {"exactly one piece", {lines_of(piece)}, {"write " + std::to_string(piece)}},
      {"one byte over a piece",
       {lines_of(piece - 1), lines_of(2)},
       {"write " + std::to_string(piece), "write 1"}},
      {"a large text after a small one",
       {lines_of(1), lines_of(2 * piece + 5)},
       {"write " + std::to_string(piece), "write " + std::to_string(piece), "write 6"}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("nodes.inc");
    write_file(path, earlier_content);
    FaultyFileSystem faulty;
    EXPECT_TRUE(write_in_pieces(faulty.files(), path, c.appends)) << c.name;
    Calls expected = {"create"};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    expected.insert(expected.end(), {"flush", "close", "rename"});
    EXPECT_EQ(faulty.calls, expected) << c.name;
    EXPECT_EQ(read_file(path), on_disk(joined(c.appends))) << c.name;
    EXPECT_EQ(names_in(dir.path), Names{"nodes.inc"}) << c.name;
  }
}

// After a failure the file is abandoned at once: the temporary file is
// closed (unless closing was what failed) and removed, and later calls
// fail without touching the disk.
TEST(OutputFile, AFailedStepAbandonsTheFile) {
  const std::size_t piece = output_piece_size;
  const std::vector<std::string> pieces = {lines_of(piece), lines_of(piece), lines_of(100)};
  const std::string wp = "write " + std::to_string(piece);
  const struct {
    FileStep step;
    int call;
    Calls calls;
  } cases[] = {
      {FileStep::create, 1, {"create"}},
      {FileStep::write, 1, {"create", wp, "close", "remove"}},
      {FileStep::write, 2, {"create", wp, wp, "close", "remove"}},
      {FileStep::write, 3, {"create", wp, wp, "write 100", "close", "remove"}},
      {FileStep::flush, 1, {"create", wp, wp, "write 100", "flush", "close", "remove"}},
      {FileStep::close, 1, {"create", wp, wp, "write 100", "flush", "close", "remove"}},
      {FileStep::rename, 1, {"create", wp, wp, "write 100", "flush", "close", "rename", "remove"}},
  };
  for (const auto& c : cases) {
    const std::string label = std::string(step_name(c.step)) + " " + std::to_string(c.call);
    TempDir dir;
    const std::string path = dir.file("nodes.inc");
    write_file(path, earlier_content);
    FaultyFileSystem faulty;
    faulty.failing = c.step;
    faulty.failing_call = c.call;
    const platform::FileSystem files = faulty.files();
    OutputFile file;
    bool written = begin_output_file(file, files, path);
    for (const std::string& p : pieces) {
      written = written && append_to_output_file(file, p);
    }
    written = written && commit_output_file(file);
    EXPECT_FALSE(written) << label;
    EXPECT_EQ(faulty.calls, c.calls) << label;
    EXPECT_EQ(read_file(path), earlier_content) << label;
    EXPECT_EQ(names_in(dir.path), Names{"nodes.inc"}) << label;
    // Nothing more happens to an abandoned file.
    EXPECT_FALSE(append_to_output_file(file, "more\n")) << label;
    EXPECT_FALSE(commit_output_file(file)) << label;
    abandon_output_file(file);
    EXPECT_EQ(faulty.calls, c.calls) << label;
  }
}

TEST(OutputFile, AbandoningKeepsTheEarlierFile) {
  for (const bool by_scope : {false, true}) {
    TempDir dir;
    const std::string path = dir.file("nodes.inc");
    write_file(path, earlier_content);
    FaultyFileSystem faulty;
    const platform::FileSystem files = faulty.files();
    {
      OutputFile file;
      ASSERT_TRUE(begin_output_file(file, files, path));
      ASSERT_TRUE(append_to_output_file(file, lines_of(output_piece_size + 10)));
      if (!by_scope) {
        abandon_output_file(file);
        abandon_output_file(file);  // a second time does nothing
        EXPECT_FALSE(commit_output_file(file));
      }
    }
    EXPECT_EQ(faulty.calls,
              (Calls{"create", "write " + std::to_string(output_piece_size), "close", "remove"}))
        << by_scope;
    EXPECT_EQ(read_file(path), earlier_content) << by_scope;
    EXPECT_EQ(names_in(dir.path), Names{"nodes.inc"}) << by_scope;
  }
}

// --- the run ------------------------------------------------------------

// A nodelist whose node-line file takes three pieces and whose routing
// file takes two, so that a failure can be put on any write of either.
const int node_count = 3000;

std::string nodelist_text() {
  std::string text = "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM\n";
  for (int n = 1; n <= node_count; ++n) {
    const std::string number = std::to_string(n);
    text += "," + number + ",Sys_" + number + ",Town,Op_" + number + ",-Unpublished-,300,IBN:host" +
            number + ".example\n";
  }
  return text;
}

std::string node_text() {
  std::string text;
  for (int n = 1; n <= node_count; ++n) {
    const std::string number = std::to_string(n);
    text += "node 2:999/" + number + "@fidonet host" + number + ".example - # op_" + number + "\n";
  }
  return text;
}

std::string route_text() {
  std::string text;
  for (int n = 1; n <= node_count; ++n) {
    const std::string number = std::to_string(n);
    text += "2:999/" + number + ".0 2:999/" + number + ".* \n";
  }
  return text;
}

// A path as the run reports it: configured paths are read lowercased.
std::string as_configured(std::string path) {
  lower_in_place(path.data(), path.data() + path.size());
  return path;
}

TEST(RunWithFailingFileSystem, EveryStepOfEitherFile) {
  ASSERT_GT(node_text().size(), 2 * output_piece_size);
  ASSERT_LE(node_text().size(), 3 * output_piece_size);
  ASSERT_GT(route_text().size(), output_piece_size);
  ASSERT_LE(route_text().size(), 2 * output_piece_size);
  enum Failed { neither, nodes, routes };
  const struct {
    const char* name;
    FileStep step;
    int call;
    Failed failed;
  } cases[] = {
      {"nothing fails", FileStep::none, 1, neither},
      {"creating the node-line file", FileStep::create, 1, nodes},
      {"creating the routing file", FileStep::create, 2, routes},
      {"the first piece", FileStep::write, 1, nodes},
      {"a later piece", FileStep::write, 2, nodes},
      {"the last piece, written at the commit", FileStep::write, 3, nodes},
      {"the routing file's first piece", FileStep::write, 4, routes},
      {"the routing file's last piece", FileStep::write, 5, routes},
      {"the flush to disk", FileStep::flush, 1, nodes},
      {"the routing file's flush to disk", FileStep::flush, 2, routes},
      {"the close", FileStep::close, 1, nodes},
      {"the routing file's close", FileStep::close, 2, routes},
      {"the rename", FileStep::rename, 1, nodes},
      {"the routing file's rename", FileStep::rename, 2, routes},
  };
  for (const auto& c : cases) {
    TempDir dir;
    write_file(dir.path / "nodelist.213", nodelist_text());
    write_file(dir.path / "nodemill.cfg",
               "nodelist " + dir.file("nodelist") + "\ndefault_zone 2\nnodescan ibn\n" +
                   "domainname @fidonet\nbinkdout " + dir.file("nodes.inc") +
                   "\nitrackroutingfile " + dir.file("routes.txt") + "\n");
    write_file(dir.path / "nodes.inc", earlier_content);
    write_file(dir.path / "routes.txt", "2:999/1.0 2:999/1.* \n");

    FaultyFileSystem faulty;
    faulty.failing = c.step;
    faulty.failing_call = c.call;
    std::string out;
    std::string err;
    std::string both;  // both streams in the order of printing
    const Console console{[&](std::string_view text) { out.append(text), both.append(text); },
                          [&](std::string_view text) { err.append(text), both.append(text); }};
    const RunEnvironment env{console, platform::list_directory, platform::current_local_year(),
                             faulty.files()};

    const int status = run_nodemill({dir.file("nodemill.cfg")}, env);

    const std::string nodes_path = as_configured(dir.file("nodes.inc"));
    const std::string routes_path = as_configured(dir.file("routes.txt"));
    const std::string nodes_message = "FEHLER: Fehler beim Schreiben von " + nodes_path + "\n";
    const std::string routes_message = "FEHLER: Fehler beim Schreiben von " + routes_path + "\n";
    const std::string printed =
        "Bearbeite " + as_configured(dir.file("nodelist.213")) + "\nerstelle Datei: " + nodes_path +
        "\n" + (c.failed == nodes ? nodes_message : "") + "erstelle Datei: " + routes_path + "\n" +
        (c.failed == routes ? routes_message : "") + "3001 - Eintraege";
    EXPECT_EQ(status, c.failed == neither ? exit_complete : exit_incomplete) << c.name;
    EXPECT_EQ(both.substr(0, printed.size()), printed) << c.name;
    EXPECT_EQ(err, c.failed == nodes    ? nodes_message
                   : c.failed == routes ? routes_message
                                        : "")
        << c.name;
    EXPECT_EQ(read_file(dir.path / "nodes.inc"),
              c.failed == nodes ? earlier_content : on_disk(node_text()))
        << c.name;
    EXPECT_EQ(read_file(dir.path / "routes.txt"),
              c.failed == routes ? "2:999/1.0 2:999/1.* \n" : on_disk(route_text()))
        << c.name;
    EXPECT_EQ(names_in(dir.path),
              (Names{"nodelist.213", "nodemill.cfg", "nodes.inc", "routes.txt"}))
        << c.name;
  }
}

}  // namespace
