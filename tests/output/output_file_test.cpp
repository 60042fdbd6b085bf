// Replacing an output file through the file operations, with each of them
// made to fail in turn: the steps run in their order (the bytes reach the
// disk before the file is closed and takes the earlier one's place, and
// the directory is flushed after the rename), and a failure at any step
// before the directory's flush is reported, ends the run with status 2,
// keeps the earlier file and leaves no temporary file behind. In a run
// both files are written while the nodelist is read; a failure during the
// scan is reported only in its file's turn.
#include "output/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <csignal>
#endif

#include "app/run.h"
#include "support/broken_reading.h"
#include "support/captured_lines.h"
#include "support/disk_files.h"
#include "support/faulty_file_system.h"
#include "support/plain_nodelist_check.h"
#include "support/temp_dir.h"
#include "text/primitives.h"

namespace {

#ifndef _WIN32
using test_support::break_reading_of;
#endif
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

std::string write_call(const std::string& name, std::size_t bytes) {
  return "write " + name + " " + std::to_string(bytes);
}

TEST(OutputFile, ThePiecesReachTheDiskBeforeTheFileTakesItsPlace) {
  const std::size_t piece = output_piece_size;
  const auto w = [](std::size_t bytes) { return write_call("nodes.inc", bytes); };
  const struct {
    const char* name;
    std::vector<std::string> appends;
    Calls writes;  // the write calls between create and flush
  } cases[] = {
      {"nothing appended", {}, {}},
      {"empty appends", {"", ""}, {}},
      {"small appends gathered", {lines_of(10), lines_of(20)}, {w(30)}},
      {"exactly one piece", {lines_of(piece)}, {w(piece)}},
      {"one byte over a piece", {lines_of(piece - 1), lines_of(2)}, {w(piece), w(1)}},
      {"a large text after a small one",
       {lines_of(1), lines_of(2 * piece + 5)},
       {w(piece), w(piece), w(6)}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string path = dir.file("nodes.inc");
    write_file(path, earlier_content);
    FaultyFileSystem faulty;
    EXPECT_TRUE(write_in_pieces(faulty.files(), path, c.appends)) << c.name;
    Calls expected = {"create nodes.inc"};
    expected.insert(expected.end(), c.writes.begin(), c.writes.end());
    expected.insert(expected.end(), {"flush nodes.inc", "close nodes.inc", "rename nodes.inc",
                                     "flush-directory nodes.inc"});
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
  const std::string wp = write_call("nodes.inc", piece);
  const std::string w100 = write_call("nodes.inc", 100);
  const std::string create = "create nodes.inc";
  const std::string flush = "flush nodes.inc";
  const std::string close = "close nodes.inc";
  const std::string rename = "rename nodes.inc";
  const std::string remove = "remove nodes.inc";
  const struct {
    FileStep step;
    int call;
    Calls calls;
  } cases[] = {
      {FileStep::create, 1, {create}},
      {FileStep::write, 1, {create, wp, close, remove}},
      {FileStep::write, 2, {create, wp, wp, close, remove}},
      {FileStep::write, 3, {create, wp, wp, w100, close, remove}},
      {FileStep::flush, 1, {create, wp, wp, w100, flush, close, remove}},
      {FileStep::close, 1, {create, wp, wp, w100, flush, close, remove}},
      {FileStep::rename, 1, {create, wp, wp, w100, flush, close, rename, remove}},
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
    EXPECT_FALSE(append_joined_to_output_file(file, "more", "\n")) << label;
    EXPECT_FALSE(commit_output_file(file)) << label;
    abandon_output_file(file);
    EXPECT_EQ(faulty.calls, c.calls) << label;
  }
}

// The file is in its place once renamed; a directory's flush that fails
// fails the commit all the same, with its reason, as the new name may not
// be on the disk.
TEST(OutputFile, AFailedFlushOfTheDirectoryFailsTheCommit) {
  TempDir dir;
  const std::string path = dir.file("nodes.inc");
  write_file(path, earlier_content);
  FaultyFileSystem faulty;
  faulty.failing = FileStep::flush_directory;
  const platform::FileSystem files = faulty.files();
  OutputFile file;
  ASSERT_TRUE(begin_output_file(file, files, path));
  ASSERT_TRUE(append_to_output_file(file, lines_of(10)));
  EXPECT_FALSE(commit_output_file(file));
  EXPECT_EQ(file.failure, "flush-directory failed (test)");
  EXPECT_EQ(faulty.calls.back(), "flush-directory nodes.inc");
  EXPECT_EQ(read_file(path), on_disk(lines_of(10)));
  EXPECT_EQ(names_in(dir.path), Names{"nodes.inc"});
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
    EXPECT_EQ(faulty.calls, (Calls{"create nodes.inc", write_call("nodes.inc", output_piece_size),
                                   "close nodes.inc", "remove nodes.inc"}))
        << by_scope;
    EXPECT_EQ(read_file(path), earlier_content) << by_scope;
    EXPECT_EQ(names_in(dir.path), Names{"nodes.inc"}) << by_scope;
  }
}

// A line is copied into the piece in one go when it fits and goes on text
// by text across the piece's end when it does not. Against the plain way,
// each text appended on its own, on random lines of up to three pieces:
// the same bytes in the same writes.
TEST(OutputFile, AJoinedAppendWritesWhatTheTextsOneByOneWrite) {
  unsigned state = 2024;
  const auto next = [&state](unsigned range) {
    state = state * 1103515245U + 12345U;
    return (state >> 8) % range;
  };
  for (int round = 0; round < 40; ++round) {
    test_support::MemoryFiles joined_memory;
    test_support::MemoryFiles plain_memory;
    const platform::FileSystem joined_files = joined_memory.operations();
    const platform::FileSystem plain_files = plain_memory.operations();
    OutputFile joined_file;
    OutputFile plain_file;
    ASSERT_TRUE(begin_output_file(joined_file, joined_files, "joined"));
    ASSERT_TRUE(begin_output_file(plain_file, plain_files, "plain"));
    std::string text;
    const int lines = 1 + static_cast<int>(next(3000));
    for (int line = 0; line < lines; ++line) {
      // Mostly short texts, some empty, now and then one of up to three
      // pieces; a round with many large ones ends on a piece's border too.
      std::vector<std::string> texts(4);
      for (std::string& t : texts) {
        const std::size_t size = next(400) == 0 ? next(3 * output_piece_size) : next(40);
        t.assign(size, static_cast<char>('a' + next(26)));
      }
      ASSERT_TRUE(
          append_joined_to_output_file(joined_file, texts[0], texts[1], texts[2], texts[3]));
      for (const std::string& t : texts) {
        ASSERT_TRUE(append_to_output_file(plain_file, t));
        text += t;
      }
      ASSERT_EQ(joined_file.used, plain_file.used) << round << " " << line;
      ASSERT_EQ(joined_memory.written[0].size(), plain_memory.written[0].size())
          << round << " " << line;
    }
    ASSERT_TRUE(commit_output_file(joined_file));
    ASSERT_TRUE(commit_output_file(plain_file));
    EXPECT_EQ(joined_memory.in_place["joined"], text) << round;
    EXPECT_EQ(plain_memory.in_place["plain"], text) << round;
    EXPECT_EQ(joined_memory.write_sizes, plain_memory.write_sizes) << round;
  }
}

// --- the run ------------------------------------------------------------

// A nodelist whose node-line file takes three pieces and whose routing
// file takes two, so that a failure can be put on any write of either.
const int node_count = 3000;

std::string nodelist_text(int nodes = node_count) {
  std::string text = "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM\n";
  for (int n = 1; n <= nodes; ++n) {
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

const std::string earlier_routes = "2:999/1.0 2:999/1.* \n";
const std::string binkd_config = "# binkd\ndomain fidonet /var/spool/ftn/outbound 2\n";

// One run in a fresh directory over the faulty file operations. What it
// prints is recorded among the file operations as "> TEXT" (standard
// output) and "! TEXT" (standard error), with the directory left out of
// the paths, so that the calls on each file can be seen against the
// messages about it.
struct FaultyRun {
  TempDir dir;
  FaultyFileSystem faulty;
  std::string out;
  std::string err;
  std::string both;  // both streams in the order of printing
  int status = -1;

  void run(const std::string& nodelist, bool listing_mode) {
    write_file(dir.path / "nodelist.213", test_support::with_check_value(nodelist));
    write_file(dir.path / "binkd.cfg", binkd_config);
    write_file(dir.path / "nodemill.cfg",
               "nodelist " + dir.file("nodelist") + "\ndefault_zone 2\nnodescan ibn\n" +
                   "domainname @fidonet\nbinkdout " + dir.file("nodes.inc") +
                   "\nitrackroutingfile " + dir.file("routes.txt") + "\n" +
                   (listing_mode ? "binkdconf " + dir.file("binkd.cfg") + "\n" : ""));
    write_file(dir.path / "nodes.inc", earlier_content);
    write_file(dir.path / "routes.txt", earlier_routes);
    const std::string folder = as_configured(dir.slashed());
    const auto record = [this, folder](const char* mark, std::string_view text) {
      std::string shown(text);
      for (std::size_t at = shown.find(folder); at != std::string::npos; at = shown.find(folder)) {
        shown.erase(at, folder.size());
      }
      faulty.record(mark + shown);
    };
    const Console console{
        [&](std::string_view text) { out.append(text), both.append(text), record("> ", text); },
        [&](std::string_view text) { err.append(text), both.append(text), record("! ", text); }};
    const RunEnvironment env{console, platform::list_directory, platform::current_local_year(),
                             faulty.files()};
    status = run_nodemill({dir.file("nodemill.cfg")}, env);
  }

  // The calls on the file of this name and the messages that name it, each
  // with the reason line that follows it.
  Calls events_of(const std::string& name) const {
    Calls events;
    bool taken = false;
    for (const std::string& call : faulty.calls) {
      taken = call.find(name) != std::string::npos || (taken && call.rfind("! Grund: ", 0) == 0);
      if (taken) {
        events.push_back(call);
      }
    }
    return events;
  }

  std::string path_of(const std::string& name) const { return as_configured(dir.file(name)); }
};

// How a file stands to its partner, the other output file of the run:
// each may keep the other out of its place by failing before it.
struct PartnerFailure {
  std::string partner;     // the partner's name
  bool kept_out = false;   // the partner failed, and this file stays out
  bool keeps_out = false;  // this file failed, and the partner stays out
};

// In which phase of the commit a step's failure shows: completing (the
// steps up to the close, a failed creation too), placing, flushing the
// directory.
enum class Phase { none, complete, place, flush };

Phase phase_of(FileStep step) {
  switch (step) {
    case FileStep::none:
      return Phase::none;
    case FileStep::rename:
      return Phase::place;
    case FileStep::flush_directory:
      return Phase::flush;
    default:
      return Phase::complete;
  }
}

// The calls on one output file and the messages about it, in a run where
// its writes give `pieces` pieces during the scan and the rest at its
// commit, with a failure of `step` at its `call`-th call of that step, and
// its partner as `partner` says. A message about the partner that names
// this file (the partner kept out because this one failed) is among them.
Calls file_events(const std::string& name, std::size_t pieces, std::size_t rest, FileStep step,
                  int call, const PartnerFailure& partner = {}) {
  const std::string turn = "> erstelle Datei: " + name + "\n";
  const std::string failed = "! FEHLER: Fehler beim Schreiben von " + name + "\n";
  // The reason is the one of the step that failed, not of the clean-up.
  const std::string why = std::string("! Grund: ") + step_name(step) + " failed (test)\n";
  const std::string abandoned[] = {"close " + name, "remove " + name};
  // This file kept its partner out: the partner's reason names it.
  const std::string kept_out_why = "! Grund: " + name +
                                   " konnte nicht geschrieben werden, und beide Dateien kommen "
                                   "aus einem Lauf\n";
  Calls events = {"create " + name};
  const auto failed_with = [&](std::initializer_list<std::string> last) {
    events.insert(events.end(), last);
    if (partner.keeps_out) {
      events.push_back(kept_out_why);
    }
    return events;
  };
  if (step == FileStep::create) {
    return failed_with({turn, failed, why});
  }
  for (std::size_t n = 1; n <= pieces; ++n) {
    events.push_back(write_call(name, output_piece_size));
    if (step == FileStep::write && static_cast<std::size_t>(call) == n) {
      return failed_with({abandoned[0], abandoned[1], turn, failed, why});
    }
  }
  events.push_back(turn);
  events.push_back(write_call(name, rest));
  if (step == FileStep::write) {
    return failed_with({abandoned[0], abandoned[1], failed, why});
  }
  events.push_back("flush " + name);
  if (step == FileStep::flush || step == FileStep::close) {
    return failed_with({abandoned[0], abandoned[1], failed, why});
  }
  events.push_back("close " + name);
  if (partner.kept_out) {
    events.insert(events.end(), {abandoned[1], "! FEHLER: " + name + " wird nicht ersetzt\n",
                                 "! Grund: " + partner.partner +
                                     " konnte nicht geschrieben werden, und beide Dateien kommen "
                                     "aus einem Lauf\n"});
    return events;
  }
  events.push_back("rename " + name);
  if (step == FileStep::rename) {
    return failed_with({abandoned[1], failed, why});
  }
  events.push_back("flush-directory " + name);
  if (step == FileStep::flush_directory) {
    events.insert(events.end(), {failed, why});
  }
  return events;
}

struct FailureCase {
  const char* name;
  const char* file;  // the file whose step fails
  FileStep step;
  int call;
};

// Every step of either file, in the usual mode and in listing mode, which
// writes the routing file only. The pieces of both files are written while
// the nodelist is read; the messages come in today's order whatever fails.
TEST(RunWithFailingFileSystem, EveryStepOfEitherFileWhileTheLinesStream) {
  const std::size_t node_pieces = node_text().size() / output_piece_size;
  const std::size_t route_pieces = route_text().size() / output_piece_size;
  ASSERT_EQ(node_pieces, 2U);
  ASSERT_EQ(route_pieces, 1U);
  const std::size_t node_rest = node_text().size() % output_piece_size;
  const std::size_t route_rest = route_text().size() % output_piece_size;
  const FailureCase cases[] = {
      {"nothing fails", "", FileStep::none, 1},
      {"creating the node-line file", "nodes.inc", FileStep::create, 1},
      {"creating the routing file", "routes.txt", FileStep::create, 1},
      {"the first piece, during the scan", "nodes.inc", FileStep::write, 1},
      {"a later piece, during the scan", "nodes.inc", FileStep::write, 2},
      {"the last piece, written at the commit", "nodes.inc", FileStep::write, 3},
      {"the routing file's first piece, during the scan", "routes.txt", FileStep::write, 1},
      {"the routing file's last piece", "routes.txt", FileStep::write, 2},
      {"the flush to disk", "nodes.inc", FileStep::flush, 1},
      {"the routing file's flush to disk", "routes.txt", FileStep::flush, 1},
      {"the close", "nodes.inc", FileStep::close, 1},
      {"the routing file's close", "routes.txt", FileStep::close, 1},
      {"the rename", "nodes.inc", FileStep::rename, 1},
      {"the routing file's rename", "routes.txt", FileStep::rename, 1},
      {"the directory's flush", "nodes.inc", FileStep::flush_directory, 1},
      {"the routing file's directory's flush", "routes.txt", FileStep::flush_directory, 1},
  };
  for (const bool listing_mode : {false, true}) {
    for (const FailureCase& c : cases) {
      const std::string file = c.file;
      if (listing_mode && file == "nodes.inc") {
        continue;
      }
      const std::string label = std::string(c.name) + (listing_mode ? ", listing mode" : "");
      FaultyRun run;
      run.faulty.failing = c.step;
      run.faulty.failing_call = c.call;
      run.faulty.failing_file = file;
      run.run(nodelist_text(), listing_mode);

      // Both files are completed before either takes its place: a file
      // that fails up to its close, or the node-line file's rename, keeps
      // the other out of its place too. A directory's flush that fails
      // comes after both renames, and keeps nothing out.
      const Phase phase = phase_of(c.step);
      const bool fails = phase != Phase::none;
      const bool nodes_fail = fails && file == "nodes.inc";
      const bool routes_fail = fails && file == "routes.txt";
      const bool keeps_out = !listing_mode && (phase == Phase::complete ||
                                               (phase == Phase::place && file == "nodes.inc"));
      const bool nodes_kept_out = keeps_out && routes_fail;
      const bool routes_kept_out = keeps_out && nodes_fail;
      const std::string why = std::string("Grund: ") + step_name(c.step) + " failed (test)\n";
      const std::string nodes_message =
          "FEHLER: Fehler beim Schreiben von " + run.path_of("nodes.inc") + "\n" + why;
      const std::string routes_message =
          "FEHLER: Fehler beim Schreiben von " + run.path_of("routes.txt") + "\n" + why;
      const auto kept_out_message = [&run](const std::string& name, const std::string& other) {
        return "FEHLER: " + run.path_of(name) +
               " wird nicht ersetzt\nGrund: " + run.path_of(other) +
               " konnte nicht geschrieben werden, und beide Dateien kommen aus einem Lauf\n";
      };
      const std::string failure_message = nodes_fail ? nodes_message : routes_message;
      const std::string kept_out = nodes_kept_out    ? kept_out_message("nodes.inc", "routes.txt")
                                   : routes_kept_out ? kept_out_message("routes.txt", "nodes.inc")
                                                     : "";
      const std::string scanned = "Bearbeite " + run.path_of("nodelist.213") + "\n";
      const std::string nodes_turn =
          listing_mode ? ""
                       : "erstelle Datei: " + run.path_of("nodes.inc") + "\n" +
                             (nodes_fail && phase == Phase::complete ? nodes_message : "");
      const std::string routes_turn =
          "erstelle Datei: " + run.path_of("routes.txt") + "\n" +
          (routes_fail && phase == Phase::complete ? routes_message : "");
      const std::string after_turns =
          (phase == Phase::place || phase == Phase::flush ? failure_message : "") + kept_out;
      const std::string statistic =
          listing_mode
              ? "3001 - Eintraege gesamt \n3000 - Eintraege mit Flag(s)\n"
                "0 - valide Eintraege mit Flag(s)\n3000 - ungueltige Eintraege mit Flag(s)"
              : "3001 - Eintraege gesamt \n3000 - Eintraege mit Flag(s)\n"
                "3000 - valide Eintraege mit Flag(s)\n0 - ungueltige Eintraege mit Flag(s)";
      EXPECT_EQ(run.status, fails ? exit_incomplete : exit_complete) << label;
      if (listing_mode) {
        // The listing's report and lines, then the routing file's turn.
        const std::string report = scanned + "Nodes gesamt: 3001\n";
        const std::string end = binkd_config + routes_turn + after_turns + statistic;
        EXPECT_EQ(run.both.substr(0, report.size()), report) << label;
        ASSERT_GE(run.both.size(), end.size()) << label;
        EXPECT_EQ(run.both.substr(run.both.size() - end.size()), end) << label;
      } else {
        EXPECT_EQ(run.both, scanned + nodes_turn + routes_turn + after_turns + statistic) << label;
      }
      EXPECT_EQ(run.err, (fails ? failure_message : "") + kept_out) << label;
      EXPECT_EQ(run.events_of("nodes.inc"),
                listing_mode ? Calls{}
                             : file_events("nodes.inc", node_pieces, node_rest,
                                           file == "nodes.inc" ? c.step : FileStep::none, c.call,
                                           {"routes.txt", nodes_kept_out, routes_kept_out}))
          << label;
      EXPECT_EQ(run.events_of("routes.txt"),
                file_events("routes.txt", route_pieces, route_rest,
                            file == "routes.txt" ? c.step : FileStep::none, c.call,
                            {"nodes.inc", routes_kept_out, nodes_kept_out}))
          << label;
      const bool nodes_new =
          !listing_mode && !(nodes_fail && phase != Phase::flush) && !nodes_kept_out;
      const bool routes_new = !(routes_fail && phase != Phase::flush) && !routes_kept_out;
      EXPECT_EQ(read_file(run.dir.path / "nodes.inc"),
                nodes_new ? on_disk(node_text()) : earlier_content)
          << label;
      EXPECT_EQ(read_file(run.dir.path / "routes.txt"),
                routes_new ? on_disk(route_text()) : earlier_routes)
          << label;
      EXPECT_EQ(names_in(run.dir.path),
                (Names{"binkd.cfg", "nodelist.213", "nodemill.cfg", "nodes.inc", "routes.txt"}))
          << label;
    }
  }
}

// The lock of the files' directory is taken before the first file is
// begun and given up only after the last is committed, so that both files
// come from one run. When another run holds it for the whole wait, that is
// said at once, no file is begun or has its turn, and the run ends with
// status 2; when the system refuses it, each file says so in its turn.
TEST(RunWithFailingFileSystem, TheLockOfTheOutputDirectory) {
  const auto index_of = [](const Calls& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  for (const bool listing_mode : {false, true}) {
    for (const FileStep step : {FileStep::none, FileStep::busy, FileStep::lock}) {
      const std::string label =
          std::string(step_name(step)) + (listing_mode ? ", listing mode" : "");
      FaultyRun run;
      run.faulty.failing = step;
      run.run(nodelist_text(), listing_mode);
      const Calls& calls = run.faulty.calls;
      const std::string directory = run.dir.path.filename().string();
      const auto lock = index_of(calls, "lock " + directory);
      ASSERT_LT(lock, static_cast<std::ptrdiff_t>(calls.size())) << label;
      EXPECT_EQ(std::count(calls.begin(), calls.end(), "lock " + directory), 1) << label;
      const std::string routes = run.path_of("routes.txt");
      const std::string nodes = run.path_of("nodes.inc");
      if (step == FileStep::none) {
        EXPECT_EQ(run.status, exit_complete) << label;
        const auto unlock = index_of(calls, "unlock " + directory);
        const auto first_create =
            index_of(calls, listing_mode ? "create routes.txt" : "create nodes.inc");
        const auto last_flush = index_of(calls, "flush-directory routes.txt");
        EXPECT_LT(lock, first_create) << label;
        EXPECT_LT(last_flush, unlock) << label;
        EXPECT_LT(unlock, static_cast<std::ptrdiff_t>(calls.size())) << label;
        continue;
      }
      EXPECT_EQ(run.status, exit_incomplete) << label;
      EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                              [](const std::string& c) { return c.rfind("create ", 0) == 0; }),
                0)
          << label;
      if (step == FileStep::busy) {
        EXPECT_EQ(run.err, "FEHLER: " + (listing_mode ? routes : nodes) +
                               " wird von einem anderen Lauf geschrieben\n"
                               "Grund: ein anderer Lauf (Prozess 4242) hielt die Sperre des "
                               "Verzeichnisses 60 Sekunden lang\n")
            << label;
        EXPECT_EQ(run.out.find("erstelle Datei"), std::string::npos) << label;
      } else {
        const std::string why = "Grund: lock failed (test)\n";
        EXPECT_EQ(run.err,
                  (listing_mode ? "" : "FEHLER: Fehler beim Schreiben von " + nodes + "\n" + why) +
                      "FEHLER: Fehler beim Schreiben von " + routes + "\n" + why)
            << label;
      }
      EXPECT_NE(run.out.find("3000 - Eintraege mit Flag(s)"), std::string::npos) << label;
      EXPECT_EQ(read_file(run.dir.path / "nodes.inc"), earlier_content) << label;
      EXPECT_EQ(read_file(run.dir.path / "routes.txt"), earlier_routes) << label;
      EXPECT_EQ(names_in(run.dir.path),
                (Names{"binkd.cfg", "nodelist.213", "nodemill.cfg", "nodes.inc", "routes.txt"}))
          << label;
    }
  }
}

#ifndef _WIN32
// A read error after the first piece of the node-line file was written:
// both temporary files are removed, neither file is replaced, and neither
// file gets its turn, in either mode.
TEST(RunWithFailingFileSystem, AReadErrorAfterSomePiecesKeepsBothFiles) {
  // Flagged entries of some megabytes, then many more lines: the reading
  // is still under way when the first piece is written.
  std::string nodelist = nodelist_text(40000);
  while (nodelist.size() < (std::size_t{8} << 20)) {
    nodelist += ",1,Sys,Town,Op,-Unpublished-,300,CM,XA\n";
  }
  for (const bool listing_mode : {false, true}) {
    const std::string first_piece =
        write_call(listing_mode ? "routes.txt" : "nodes.inc", output_piece_size);
    FaultyRun run;
    bool broken = false;
    run.faulty.on_call = [&](const std::string& call) {
      if (!broken && call == first_piece) {
        broken = true;
        break_reading_of(run.dir.path / "nodelist.213", run.dir.path);
      }
    };
    run.run(nodelist, listing_mode);
    ASSERT_TRUE(broken) << listing_mode;

    const std::string printed =
        "Bearbeite " + run.path_of("nodelist.213") + "\nfehler beim Lesen\n";
    EXPECT_EQ(run.status, exit_incomplete) << listing_mode;
    EXPECT_EQ(run.both.substr(0, printed.size()), printed) << listing_mode;
    EXPECT_EQ(run.both.find("erstelle Datei"), std::string::npos) << listing_mode;
    EXPECT_EQ(run.err, "fehler beim Lesen\nGrund: Is a directory\n") << listing_mode;
    const Calls nodes = run.events_of("nodes.inc");
    const Calls routes = run.events_of("routes.txt");
    if (listing_mode) {
      EXPECT_EQ(nodes, Calls{});
    } else {
      ASSERT_GE(nodes.size(), 4U);
      EXPECT_EQ(Calls(nodes.begin(), nodes.begin() + 2), (Calls{"create nodes.inc", first_piece}));
      EXPECT_EQ(Calls(nodes.end() - 2, nodes.end()),
                (Calls{"close nodes.inc", "remove nodes.inc"}));
    }
    ASSERT_GE(routes.size(), 3U) << listing_mode;
    EXPECT_EQ(routes.front(), "create routes.txt") << listing_mode;
    EXPECT_EQ(Calls(routes.end() - 2, routes.end()),
              (Calls{"close routes.txt", "remove routes.txt"}))
        << listing_mode;
    EXPECT_EQ(read_file(run.dir.path / "nodes.inc"), earlier_content) << listing_mode;
    EXPECT_EQ(read_file(run.dir.path / "routes.txt"), earlier_routes) << listing_mode;
    EXPECT_EQ(names_in(run.dir.path),
              (Names{"binkd.cfg", "nodelist.213", "nodemill.cfg", "nodes.inc", "routes.txt"}))
        << listing_mode;
  }
}

// A stop from outside that arrives between the commits of the node-line
// file and the routing file takes effect only once both are in place, so
// the files left always come from one run.
TEST(RunWithFailingFileSystem, AStopBetweenTheCommitsWaitsForBoth) {
  static volatile std::sig_atomic_t stops = 0;
  for (const int stop : {SIGTERM, SIGINT, SIGHUP}) {
    stops = 0;
    const auto previous = std::signal(stop, [](int) { stops = 1; });
    FaultyRun run;
    int stopped_before_second = -1;
    run.faulty.on_call = [&](const std::string& call) {
      if (call == "rename nodes.inc") {
        std::raise(stop);
      } else if (call == "rename routes.txt") {
        stopped_before_second = stops;
      }
    };
    run.run(nodelist_text(), false);
    std::signal(stop, previous);
    EXPECT_EQ(stopped_before_second, 0) << stop;
    EXPECT_EQ(stops, 1) << stop;
    EXPECT_EQ(run.status, exit_complete) << stop;
    EXPECT_EQ(read_file(run.dir.path / "routes.txt"), route_text()) << stop;
  }
}
#endif

}  // namespace
