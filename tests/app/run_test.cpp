// The run as a whole, with its surroundings given by the test: the clock's
// year and the directory listing decide which nodelist is read, whatever
// the machine's own clock says, and the console report follows from it.
#include "app/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/capture_console.h"
#include "support/disk_files.h"
#include "support/plain_nodelist_check.h"
#include "support/temp_dir.h"
#include "text/messages.h"
#include "text/primitives.h"

namespace {

TEST(Statistic, ClosesWithoutLineFeedAndCountsExtraLinesAsNegative) {
  const struct {
    RunCounters counters;
    const char* text;
  } cases[] = {
      {{14, 13, 12},
       "14 - Eintraege gesamt \n13 - Eintraege mit Flag(s)\n12 - valide Eintraege mit Flag(s)\n"
       "1 - ungueltige Eintraege mit Flag(s)"},
      // One entry can give several node lines.
      {{5, 2, 4},
       "5 - Eintraege gesamt \n2 - Eintraege mit Flag(s)\n4 - valide Eintraege mit Flag(s)\n"
       "-2 - ungueltige Eintraege mit Flag(s)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(statistic_text(c.counters), c.text);
  }
}

// The candidates the listing reports: a name and the year of its last write.
using Listing = std::vector<platform::DirEntry>;

// --version and --help answer on standard output with status 0 and look
// for no nodelist; they count only as the one argument, in exactly that
// spelling, and every other single argument names the configuration.
// The reason line after a file that does not exist, in the system's words.
std::string reason_for_a_missing_file() {
  platform::InputFailure failure;
  EXPECT_EQ(platform::open_for_reading("no such file", failure), nullptr);
  return "Grund: " + failure.reason + "\n";
}

TEST(Run, AnswersVersionAndHelpAndTakesAnyOtherArgumentForTheConfiguration) {
  const std::string usage(message::usage);
  const std::string not_opened = "FEHLER: Fehler beim oeffnen von ";
  const std::string missing = reason_for_a_missing_file();
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--version"}, exit_complete, "Nodemill 0.5.0\n", ""},
      {{"--help"}, exit_complete, usage + std::string(message::help_options), ""},
      {{"-x"}, exit_usage, usage, not_opened + "-x\n" + missing},
      {{"--VERSION"}, exit_usage, usage, not_opened + "--VERSION\n" + missing},
      {{"-version"}, exit_usage, usage, not_opened + "-version\n" + missing},
      {{"--help", "nodemill.cfg"}, exit_usage, usage, ""},
      {{"--version", "--help"}, exit_usage, usage, ""},
      // --check takes its configuration as the one argument after it; alone
      // it is a configuration's path like any other.
      {{"--check", "no such.cfg"}, exit_usage, "", not_opened + "no such.cfg\n" + missing},
      {{"--check"}, exit_usage, usage, not_opened + "--check\n" + missing},
      {{"--check", "a.cfg", "b.cfg"}, exit_usage, usage, ""},
      {{"nodemill.cfg", "--check"}, exit_usage, usage, ""},
  };
  for (const auto& c : cases) {
    const std::string name = c.arguments.front() + " (" + std::to_string(c.arguments.size()) + ")";
    bool listed = false;
    CaptureConsole capture;
    const RunEnvironment env{capture.console(),
                             [&listed](const std::string&, Listing&, platform::InputFailure&) {
                               listed = true;
                               return true;
                             },
                             2031};
    EXPECT_EQ(run_nodemill(c.arguments, env), c.status) << name;
    EXPECT_EQ(capture.out, c.out) << name;
    EXPECT_EQ(capture.err, c.err) << name;
    EXPECT_FALSE(listed) << name;
  }
}

// A path as the run reports it: configured paths are read lowercased.
std::string as_configured(std::string path) {
  lower_in_place(path.data(), path.data() + path.size());
  return path;
}

TEST(Run, ReadsTheNodelistThatTheGivenYearAndListingChoose) {
  const int year = 2031;
  const struct {
    const char* name;
    Listing listing;
    const char* chosen;  // nullptr: no nodelist found
    const char* reason;  // then: why, with DIR for the directory searched
  } cases[] = {
      {"this year's highest day",
       {{"nodelist.100", year}, {"nodelist.200", year}},
       "nodelist.200",
       ""},
      {"last year only when this year has none",
       {{"nodelist.300", year - 1}, {"nodelist.010", year - 3}},
       "nodelist.300",
       ""},
      {"three years back", {{"nodelist.010", year - 3}}, "nodelist.010", ""},
      {"two years back is never tried",
       {{"nodelist.300", year - 2}},
       nullptr,
       "im Verzeichnis DIR gibt es Eintraege mit \"nodelist\" im Namen nur aus den Jahren 2029, "
       "gesucht wurden 2031, 2030, 2028"},
      {"nothing named nodelist",
       {{"other.100", year}},
       nullptr,
       "im Verzeichnis DIR hat kein Eintrag \"nodelist\" im Namen"},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const std::string nodelist_line =
        test_support::with_check_value(",1,Sys,Town,Op_One,-Unpublished-,300,IBN:one.example\n");
    test_support::write_file(dir.path / "nodelist.010", nodelist_line);
    test_support::write_file(dir.path / "nodelist.200", nodelist_line);
    test_support::write_file(dir.path / "nodelist.300", nodelist_line);
    test_support::write_file(dir.path / "nodemill.cfg", "nodelist " + dir.file("nodelist") +
                                                            "\ndefault_zone 2\nnodescan ibn\n" +
                                                            "binkdout " + dir.file("nodes.inc") +
                                                            "\n");
    std::vector<std::string> listed_directories;
    CaptureConsole capture;
    RunEnvironment env{capture.console(),
                       [&c, &listed_directories](const std::string& directory, Listing& entries,
                                                 platform::InputFailure&) {
                         listed_directories.push_back(directory);
                         entries = c.listing;
                         return true;
                       },
                       year};

    const int status = run_nodemill({dir.file("nodemill.cfg")}, env);

    ASSERT_FALSE(listed_directories.empty()) << c.name;
    EXPECT_EQ(listed_directories.front(), as_configured(dir.slashed())) << c.name;
    if (c.chosen == nullptr) {
      EXPECT_EQ(status, exit_no_usable_nodelist) << c.name;
      EXPECT_EQ(capture.out, "Fehler, keine Nodeliste gefunden!") << c.name;
      std::string reason = c.reason;
      reason.replace(reason.find("DIR"), 3, as_configured(dir.slashed()));
      EXPECT_EQ(capture.err, "Grund: " + reason + "\n") << c.name;
      continue;
    }
    EXPECT_EQ(capture.err, "") << c.name;
    EXPECT_EQ(status, exit_complete) << c.name;
    EXPECT_EQ(capture.out, "Bearbeite " + as_configured(dir.file(c.chosen)) +
                               "\nerstelle Datei: " + as_configured(dir.file("nodes.inc")) + "\n" +
                               "1 - Eintraege gesamt \n1 - Eintraege mit Flag(s)\n"
                               "1 - valide Eintraege mit Flag(s)\n"
                               "0 - ungueltige Eintraege mit Flag(s)")
        << c.name;
  }
}

}  // namespace

namespace {

// In the binkp host mode an entry's address is the scanner's whole address:
// a hub numbered "1 49" (a blank in its number field) is no node 2:999/1,
// and its host must not join the line of that node.
TEST(Run, TheBinkpHostModeTakesEachAddressWhole) {
  test_support::TempDir dir;
  test_support::write_file(dir.path / "nodelist.213",
                           test_support::with_check_value(
                               "Zone,2,Europe,Town,Op,-Unpublished-,300\n"
                               "Host,999,Net,Town,Op,-Unpublished-,300\n"
                               ",1,Sys,Town,Op_One,-Unpublished-,300,IBN:one.example\n"
                               "Hub,1 49,Hub.Example,Town,Op_Hub,-Unpublished-,300,IBN:24555\n"));
  test_support::write_file(dir.path / "nodemill.cfg",
                           "nodelist " + dir.file("nodelist") + "\nnodescan ibn\n" +
                               "domainname @fidonet\nbinkdhosts fts1038\nbinkdout " +
                               dir.file("nodes.inc") + "\n");
  CaptureConsole capture;
  const RunEnvironment env{capture.console(),
                           [](const std::string&, Listing& entries, platform::InputFailure&) {
                             entries = {{"nodelist.213", 2031}};
                             return true;
                           },
                           2031};
  EXPECT_EQ(run_nodemill({dir.file("nodemill.cfg")}, env), exit_complete);
  EXPECT_EQ(capture.err, "");
  EXPECT_EQ(test_support::read_file(dir.path / "nodes.inc"),
            test_support::on_disk("node 2:999/1@fidonet one.example - # Op_One\n"));
}

}  // namespace
