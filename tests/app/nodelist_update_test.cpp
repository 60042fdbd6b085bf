// Bringing the nodelist up to date: the diffs beside it, on a real disk,
// applied in turn and written beside it, with the steps reported as the
// operator reads them, and every failure stopping the chain at the list
// it has.
#include "app/nodelist_update.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "nodelist/nodediff.h"
#include "support/broken_reading.h"
#include "support/capture_console.h"
#include "support/disk_files.h"
#include "support/faulty_file_system.h"
#include "support/local_write_time.h"
#include "support/plain_nodelist_check.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "text/messages.h"
#include "text/primitives.h"

namespace {

namespace fs = std::filesystem;
using test_support::FaultyFileSystem;
using test_support::FileStep;
using test_support::names_in;
using test_support::read_file;
using test_support::set_write_year;
using test_support::TempDir;
using test_support::write_file;
using Names = std::vector<std::string>;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

// A week's list: its body, and its header with the body's check value.
struct Week {
  int day;
  std::vector<std::string> body;

  std::string header() const {
    return ";A FidoNet Nodelist -- Day number " + std::to_string(day) + " : " +
           message::five_digits(test_support::plain_crc16_xmodem(0, joined(body)));
  }
  std::string file() const {
    std::vector<std::string> lines{header()};
    lines.insert(lines.end(), body.begin(), body.end());
    return joined(lines) + "\x1a";
  }
};

const std::string host = "Host,2448,Net_2448,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.example";
const Week week122{122, {host, ",20,BBS,Town,Jane,-Unpublished-,300,CM,IBN:old.example"}};
const Week week129{129, {host, ",20,BBS,Town,Jane,-Unpublished-,300,CM,IBN:new.example"}};
const Week week136{136,
                   {host, ",20,BBS,Town,Jane,-Unpublished-,300,CM,IBN:new.example",
                    ",21,BBS,Town,Joe,-Unpublished-,300,CM,IBN:joe.example"}};

// The diffs from one week to the next, as distributed.
const std::string diff129 =
    joined({week122.header(), "D1", "A1", week129.header(), "C1", "D1", "A1", week129.body[1]});
const std::string diff136 =
    joined({week129.header(), "D1", "A1", week136.header(), "C2", "A1", week136.body[2]});

// A path as the run reports it: configured paths are read lowercased.
std::string as_configured(std::string path) {
  lower_in_place(path.data(), path.data() + path.size());
  return path;
}

// One update in a fresh directory, over file operations that can fail.
struct Update {
  TempDir dir;
  CaptureConsole capture;
  FaultyFileSystem faulty;
  NodelistUpdate update;
  NodelistUpdatePlan plan;  // what plan_nodelist_update foresaw, before the update
  int year = platform::current_local_year();
  std::string base_name = "nodelist";  // of the nodelist setting
  std::string word = "nodediff";       // of the nodediffs setting

  void add(const std::string& name, const std::string& content, int years_ago = 0) {
    write_file(dir.path / name, content);
    set_write_year(dir.path / name, year - years_ago);
  }

  void run(bool crccheck = true, const DirectoryLister& lister = platform::list_directory) {
    Settings settings;
    settings.nodelist = as_configured(dir.file(base_name));
    settings.nodediff_word = word;
    settings.verify_check_value = crccheck;
    const LocatedNodelist located = locate_nodelist(settings.nodelist, year, lister);
    ASSERT_FALSE(located.path.empty()) << located.reason;
    const RunEnvironment env{capture.console(), lister, year, faulty.files()};
    // Nodemill --check's plan prints, writes and locks nothing.
    const Names names_before = names_in(dir.path);
    plan = plan_nodelist_update(settings, located.day, env);
    EXPECT_EQ(capture.out + capture.err, "");
    EXPECT_EQ(names_in(dir.path), names_before);
    EXPECT_TRUE(faulty.calls.empty());
    update = update_nodelist(settings, located.day, env);
  }

  std::string path_of(const std::string& name) const { return as_configured(dir.slashed()) + name; }
  std::string applying(const std::string& diff, const std::string& list) const {
    return message::applying_nodediff(path_of(diff), path_of(list));
  }
  std::string creating(const std::string& name) const {
    return message::creating_file(path_of(name));
  }
  bool created(const std::string& name) const {
    const auto& calls = faulty.calls;
    return std::find(calls.begin(), calls.end(), "create " + name) != calls.end();
  }
};

TEST(NodelistUpdate, AppliesTheDiffsInTurnAndGoesOnFromWhatIsAlreadyMade) {
  {
    // Two weeks missed: the diffs in the order their line 1 gives; the
    // written lists are the weeks' lists byte for byte.
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.136", diff136);
    u.add("NODEDIFF.129", diff129);
    u.run();
    EXPECT_EQ(u.capture.out,
              u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129") +
                  u.applying("NODEDIFF.136", "NODELIST.129") + u.creating("NODELIST.136"));
    EXPECT_EQ(u.capture.err, "");
    EXPECT_EQ(u.update.day, 136);
    EXPECT_FALSE(u.update.incomplete || u.update.diff_misfit);
    EXPECT_EQ(u.plan.day, 136);
    ASSERT_EQ(u.plan.steps.size(), 2u);
    EXPECT_EQ(u.plan.steps[0].diff, u.path_of("NODEDIFF.129"));
    EXPECT_EQ(u.plan.steps[1].made, u.path_of("NODELIST.136"));
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.129"), week129.file());
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.136"), week136.file());
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.122"), week122.file());
    EXPECT_EQ(read_file(u.dir.path / "NODEDIFF.129"), diff129);
    EXPECT_EQ(names_in(u.dir.path), (Names{"NODEDIFF.129", "NODEDIFF.136", "NODELIST.122",
                                           "NODELIST.129", "NODELIST.136"}));
  }
  {
    // This year's list of day 129 is there already (another run made it,
    // or the operator's tool): it is not made again, and the chain goes on
    // from it, under its name.
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.129", diff129);
    u.add("nodelist.129", week129.file());
    u.add("NODEDIFF.136", diff136);
    u.run();
    EXPECT_EQ(u.capture.out,
              u.applying("NODEDIFF.136", "nodelist.129") + u.creating("nodelist.136"));
    EXPECT_EQ(u.update.day, 136);
    ASSERT_EQ(u.plan.steps.size(), 1u);
    EXPECT_EQ(u.plan.steps[0].list, u.path_of("nodelist.129"));
    EXPECT_EQ(u.plan.list_on_disk, u.path_of("nodelist.129"));
    EXPECT_FALSE(u.plan.steps[0].made_already);
    EXPECT_FALSE(u.created("NODELIST.129") || u.created("nodelist.129"));
    EXPECT_EQ(read_file(u.dir.path / "nodelist.136"), week136.file());
  }
  {
    // Last year's list of day 129 is no result of this year's diff: the
    // new list takes its place.
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.129", diff129);
    u.add("NODELIST.129", "last year's list of day 129\r\n\x1a", 1);
    u.run();
    EXPECT_EQ(u.capture.out,
              u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129"));
    EXPECT_EQ(u.update.day, 129);
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.129"), week129.file());
  }
}

// A broken chain is said: every diff left that is later than the list
// converted (its day in the year it was last written after the list's day
// in its year) fits no list here, with the reason; nothing is written, and
// the list stays the one converted. An older diff, last weeks', or one
// last written in an earlier year, stays silent.
TEST(NodelistUpdate, ALaterDiffThatFitsNoListIsSaid) {
  const std::string for_another_list = joined({";A another list : 00001", "C1"});
  Update u;
  u.add("NODELIST.122", week122.file());
  u.add("NODEDIFF.115", for_another_list);
  u.add("NODEDIFF.136", diff136);
  u.add("NODEDIFF.143", "");
  u.add("NODEDIFF.150", "\r\r\r");
  u.add("NODEDIFF.200", for_another_list, 1);
  u.run();
  EXPECT_EQ(u.capture.out, "");
  const auto fits_none = [&u](const std::string& diff, std::string_view reason) {
    return message::nodediff_fits_no_list(u.path_of(diff)) + message::reason(reason);
  };
  EXPECT_EQ(u.capture.err,
            fits_none("NODEDIFF.136", message::line_one_fits_no_list) +
                fits_none("NODEDIFF.143", message::diff_without_first_line(longest_first_line)) +
                fits_none("NODEDIFF.150", message::line_one_fits_no_list));
  EXPECT_EQ(u.update.day, 122);
  EXPECT_TRUE(u.update.diff_misfit);
  EXPECT_FALSE(u.update.incomplete);
  EXPECT_EQ(names_in(u.dir.path), (Names{"NODEDIFF.115", "NODEDIFF.136", "NODEDIFF.143",
                                         "NODEDIFF.150", "NODEDIFF.200", "NODELIST.122"}));

  // Once the chain has gone past them, the same diffs are older than the
  // list converted, and silent.
  Update past;
  past.add("NODELIST.122", week122.file());
  past.add("NODEDIFF.115", for_another_list);
  past.add("NODEDIFF.129", diff129);
  past.add("NODEDIFF.136", diff136);
  past.run();
  EXPECT_EQ(past.capture.err, "");
  EXPECT_EQ(past.update.day, 136);
  EXPECT_FALSE(past.update.diff_misfit);
}

// A run that waited for the lock while another made the same new list
// takes that list as it is and goes on from it.
TEST(NodelistUpdate, ANewListMadeMeanwhileByAnotherRunIsTaken) {
  Update u;
  u.add("NODELIST.122", week122.file());
  u.add("NODEDIFF.129", diff129);
  u.add("NODEDIFF.136", diff136);
  bool made = false;
  u.faulty.on_call = [&u, &made](const std::string& call) {
    if (!made && call.rfind("lock ", 0) == 0) {
      made = true;
      write_file(u.dir.path / "nodelist.129", week129.file());
    }
  };
  u.run();
  EXPECT_EQ(u.capture.out, u.applying("NODEDIFF.136", "nodelist.129") + u.creating("nodelist.136"));
  EXPECT_EQ(u.capture.err, "");
  EXPECT_EQ(u.update.day, 136);
  EXPECT_FALSE(u.created("NODELIST.129") || u.created("nodelist.129"));
  EXPECT_EQ(read_file(u.dir.path / "nodelist.136"), week136.file());
}

// A list of the diff's day beside the list the run located (one of an
// earlier year is never located over this year's) counts as made by that
// diff when it was last written in the diff's year or later: it is kept,
// and the chain goes on from it. One written before the diff's year is no
// result of it, and is made again.
TEST(NodelistUpdate, AListOfTheDiffsYearIsTakenAsMade) {
  const struct {
    const char* what;
    int made_years_ago;  // the diff was last written a year ago
    bool made_again;
  } cases[] = {
      {"of the diff's year", 1, false},
      {"of the year before the diff's", 2, true},
  };
  for (const auto& c : cases) {
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.129", diff129, 1);
    u.add("NODELIST.129", c.made_again ? "an older list of day 129\r\n\x1a" : week129.file(),
          c.made_years_ago);
    u.add("NODEDIFF.136", diff136);
    u.run();
    const std::string made_129 =
        u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129");
    EXPECT_EQ(u.capture.out, (c.made_again ? made_129 : "") +
                                 u.applying("NODEDIFF.136", "NODELIST.129") +
                                 u.creating("NODELIST.136"))
        << c.what;
    EXPECT_EQ(u.capture.err, "") << c.what;
    EXPECT_EQ(u.update.day, 136) << c.what;
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.129"), week129.file()) << c.what;
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.136"), week136.file()) << c.what;
  }
}

// Nodemill --check's plan follows the chain as the run does, writing
// nothing: past a list already made (the day-3 list made from day 362's),
// and past one it makes in memory only, to a diff that does not fit that
// one (its C3 copies fewer lines than the list has), found as the run
// finds it.
TEST(NodelistUpdate, ThePlanFollowsTheChainAsTheRunDoes) {
  Update u;
  u.add("NODELIST.362", week122.file());
  u.add("NODEDIFF.003", diff129);
  u.add("NODELIST.003", week129.file());
  u.add("NODEDIFF.136", diff136);
  u.add("NODEDIFF.143", joined({week136.header(), "C3"}));
  u.run();
  ASSERT_EQ(u.plan.steps.size(), 3u);
  EXPECT_TRUE(u.plan.steps[0].made_already);
  EXPECT_EQ(u.plan.steps[0].made, u.path_of("NODELIST.003"));
  EXPECT_FALSE(u.plan.steps[1].made_already);
  EXPECT_EQ(u.plan.steps[1].list, u.path_of("NODELIST.003"));
  EXPECT_EQ(u.plan.steps[1].made, u.path_of("NODELIST.136"));
  EXPECT_EQ(u.plan.steps[2].list, u.path_of("NODELIST.136"));
  EXPECT_EQ(u.plan.steps[2].made, u.path_of("NODELIST.143"));
  EXPECT_EQ(u.plan.list_on_disk, u.path_of("NODELIST.003"));
  EXPECT_EQ(u.plan.day, 136);
  EXPECT_EQ(u.update.day, 136);
  EXPECT_TRUE(u.plan.diff_misfit && u.update.diff_misfit);
  EXPECT_EQ(u.plan.stopped, u.capture.err);
  EXPECT_NE(u.capture.err, "");
}

// A diff whose result has the line 1 of its own list would apply to its
// result again: each diff is taken once, so the chain ends.
TEST(NodelistUpdate, TakesEachDiffOnce) {
  Update u;
  u.add("NODELIST.122", week122.file());
  u.add("NODEDIFF.129", joined({week122.header(), "C3"}));
  u.run();
  EXPECT_EQ(u.capture.out, u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129"));
  EXPECT_EQ(u.update.day, 129);
  EXPECT_EQ(read_file(u.dir.path / "NODELIST.129"), week122.file());
}

// The result's check value is verified unless crccheck is off; a diff
// that does not apply is named with its list and the reason, and nothing
// is written for it.
TEST(NodelistUpdate, ADiffThatDoesNotFitStopsTheChainAtTheListItHas) {
  const std::string wrong_value =
      joined({week122.header(), "D1", "A1", ";A FidoNet Nodelist -- Day number 129 : 00001", "C2"});
  const std::string computed =
      message::five_digits(test_support::plain_crc16_xmodem(0, joined(week122.body)));
  const std::string cut_short = diff129.substr(0, diff129.rfind(week129.body[1]));
  const struct {
    const char* name;
    std::string diff;
    bool crccheck;
    std::string reason;  // empty: it applies
  } cases[] = {
      {"a wrong check value", wrong_value, 1,
       "Pruefsumme des Ergebnisses falsch: erwartet 00001, berechnet " + computed},
      {"a wrong check value, crccheck off", wrong_value, 0, ""},
      {"cut short", cut_short, 0,
       "Zeile 7 des Nodediffs: A1 verlangt 1 Zeilen, der Nodediff endet nach 0"},
  };
  for (const auto& c : cases) {
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.129", c.diff);
    u.add("NODEDIFF.136", diff136);
    u.run(c.crccheck);
    const bool fits = c.reason.empty();
    EXPECT_TRUE(u.update.diff_misfit) << c.name;
    EXPECT_FALSE(u.update.incomplete) << c.name;
    EXPECT_EQ(u.update.day, fits ? 129 : 122) << c.name;
    EXPECT_EQ(u.plan.day, u.update.day) << c.name;
    EXPECT_EQ(u.plan.diff_misfit, !fits) << c.name;
    EXPECT_EQ(u.plan.later_diffs_fit_no_list, fits) << c.name;
    EXPECT_EQ(u.plan.stopped, u.capture.err) << c.name;
    EXPECT_EQ(u.capture.out,
              u.applying("NODEDIFF.129", "NODELIST.122") + (fits ? u.creating("NODELIST.129") : ""))
        << c.name;
    // The list made with the wrong value unchecked is no week's: the diff
    // of the week after fits no list then.
    EXPECT_EQ(u.capture.err, fits ? message::nodediff_fits_no_list(u.path_of("NODEDIFF.136")) +
                                        message::reason(message::line_one_fits_no_list)
                                  : message::nodediff_does_not_fit(u.path_of("NODEDIFF.129"),
                                                                   u.path_of("NODELIST.122")) +
                                        message::reason(c.reason))
        << c.name;
    EXPECT_EQ(fs::exists(u.dir.path / "NODELIST.129"), fits) << c.name;
    EXPECT_EQ(names_in(u.dir.path).size(), fits ? 4u : 3u) << c.name;
  }
}

// A new list that cannot be written is reported as every output file is,
// with the system's reason; nothing is left of it, and the chain stops.
TEST(NodelistUpdate, ANewListThatCannotBeWrittenStopsTheChain) {
  for (const FileStep step : {FileStep::create, FileStep::write, FileStep::flush, FileStep::close,
                              FileStep::rename, FileStep::lock, FileStep::busy}) {
    Update u;
    u.faulty.failing = step;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.129", diff129);
    u.add("NODEDIFF.136", diff136);
    u.run();
    const std::string label = test_support::step_name(step);
    const std::string path = u.path_of("NODELIST.129");
    const bool busy = step == FileStep::busy;
    // The lock is taken before the diff is applied.
    const std::string reason =
        message::reason(busy ? message::lock_held_too_long(60, FaultyFileSystem::busy_holder)
                             : label + " failed (test)");
    EXPECT_EQ(u.capture.out,
              busy ? "" : u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129"))
        << label;
    EXPECT_EQ(
        u.capture.err,
        (busy ? message::written_by_another_run(path) : message::cannot_be_written(path)) + reason)
        << label;
    EXPECT_TRUE(u.update.incomplete) << label;
    EXPECT_FALSE(u.update.diff_misfit) << label;
    EXPECT_EQ(u.update.day, 122) << label;
    EXPECT_EQ(names_in(u.dir.path), (Names{"NODEDIFF.129", "NODEDIFF.136", "NODELIST.122"}))
        << label;
  }
}

// A diff that cannot be read is named, and the others still apply; a
// directory that cannot be listed any more is named too.
TEST(NodelistUpdate, WhatCannotBeReadIsReported) {
  Update u;
  u.add("NODELIST.122", week122.file());
  u.add("NODEDIFF.129", diff129);
  fs::create_directory(u.dir.path / "NODEDIFF.115");
  u.run();
  const std::string unread = u.path_of("NODEDIFF.115") + "\nGrund: ";
  EXPECT_EQ(u.capture.err.rfind("FEHLER: Fehler beim ", 0), 0u) << u.capture.err;
  EXPECT_NE(u.capture.err.find(unread), std::string::npos) << u.capture.err;
  EXPECT_TRUE(u.update.incomplete);
  EXPECT_EQ(u.update.day, 129);
  EXPECT_EQ(u.capture.out, u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129"));

  Update unlisted;
  unlisted.add("NODELIST.122", week122.file());
  int listings = 0;
  const DirectoryLister once = [&listings](const std::string& directory,
                                           std::vector<platform::DirEntry>& entries,
                                           platform::InputFailure& failure) {
    if (++listings == 1) {
      return platform::list_directory(directory, entries, failure);
    }
    failure.reason = "gone (test)";
    return false;
  };
  unlisted.run(1, once);
  EXPECT_EQ(unlisted.capture.err, message::cannot_be_read(as_configured(unlisted.dir.slashed())) +
                                      message::reason("gone (test)"));
  EXPECT_TRUE(unlisted.update.incomplete);
  EXPECT_EQ(unlisted.update.day, 122);
}

// A diff that arrives zipped is unpacked beside its archive, then found
// and applied like any other; its plain file of the archive's year wins,
// and an archive that cannot be read is reported, the others still taken.
TEST(NodelistUpdate, ZippedDiffsAreUnpackedThenApplied) {
  {
    Update u;
    const std::string archive = test_support::zip_of_one_file("NODEDIFF.129", diff129);
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.Z29", archive);
    u.run();
    EXPECT_EQ(u.capture.out,
              message::unpacking(u.path_of("NODEDIFF.Z29")) + u.creating("NODEDIFF.129") +
                  u.applying("NODEDIFF.129", "NODELIST.122") + u.creating("NODELIST.129"));
    EXPECT_EQ(u.capture.err, "");
    EXPECT_EQ(u.update.day, 129);
    EXPECT_FALSE(u.update.incomplete || u.update.diff_misfit || u.update.archive_unreadable);
    EXPECT_EQ(read_file(u.dir.path / "NODEDIFF.129"), diff129);
    EXPECT_EQ(read_file(u.dir.path / "NODEDIFF.Z29"), archive);
    EXPECT_EQ(read_file(u.dir.path / "NODELIST.129"), week129.file());
  }
  for (const int years_ago : {0, 1}) {
    // The plain diff of this year is there: the archive is not unpacked.
    // Last year's is not this archive's, and is replaced.
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.Z29", test_support::zip_of_one_file("NODEDIFF.129", diff129));
    u.add("NODEDIFF.129", years_ago == 0 ? diff129 : "last year's diff\r\n", years_ago);
    u.run();
    const std::string unpacked =
        message::unpacking(u.path_of("NODEDIFF.Z29")) + u.creating("NODEDIFF.129");
    EXPECT_EQ(u.capture.out, (years_ago == 0 ? "" : unpacked) +
                                 u.applying("NODEDIFF.129", "NODELIST.122") +
                                 u.creating("NODELIST.129"))
        << years_ago;
    EXPECT_EQ(u.update.day, 129) << years_ago;
  }
  {
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.Z29", test_support::zip_of_one_file("NODEDIFF.129", diff129));
    u.add("NODEDIFF.Z36", test_support::zip_of_one_file("NODEDIFF.137", diff136));
    u.run();
    EXPECT_EQ(u.capture.err,
              message::archive_cannot_be_read(u.path_of("NODEDIFF.Z36")) +
                  message::reason(message::zip_reason::wrong_name("NODEDIFF.137", "NODEDIFF", 36)));
    EXPECT_TRUE(u.update.archive_unreadable);
    EXPECT_FALSE(u.update.incomplete || u.update.diff_misfit);
    EXPECT_EQ(u.update.day, 129);
    EXPECT_EQ(names_in(u.dir.path), (Names{"NODEDIFF.129", "NODEDIFF.Z29", "NODEDIFF.Z36",
                                           "NODELIST.122", "NODELIST.129"}));
  }
}

// With an othernet's word that its lists' names contain too, a list is no
// diff, not even its own: nothing applies, and the run is as without
// diffs. Its archives are not taken for zipped diffs either.
TEST(NodelistUpdate, AFileNamedLikeTheListsIsNoDiff) {
  Update u;
  u.base_name = "fsxnet";
  u.word = "fsxnet";
  u.add("FSXNET.122", week122.file());
  u.add("FSXNET.115", joined({week122.header(), "C3"}));
  u.add("FSXNET.Z29", "no archive");
  u.run();
  EXPECT_EQ(u.capture.out + u.capture.err, "");
  EXPECT_EQ(u.update.day, 122);
  EXPECT_FALSE(u.update.incomplete || u.update.diff_misfit || u.update.archive_unreadable);
}

#ifndef _WIN32
// A list or a diff whose reading fails while the diff is applied: named,
// with the system's reason, and nothing is written.
TEST(NodelistUpdate, AReadErrorWhileApplyingIsReported) {
  for (const std::string broken : {"NODELIST.122", "NODEDIFF.129"}) {
    Update u;
    u.add("NODELIST.122", week122.file());
    u.add("NODEDIFF.129", diff129);
    u.faulty.on_call = [&u, &broken](const std::string& call) {
      if (call == "create NODELIST.129") {
        test_support::break_reading_of(u.dir.path / broken, u.dir.path);
      }
    };
    u.run();
    EXPECT_EQ(u.capture.out, u.applying("NODEDIFF.129", "NODELIST.122")) << broken;
    EXPECT_EQ(u.capture.err,
              message::cannot_be_read(u.path_of(broken)) + message::reason("Is a directory"))
        << broken;
    EXPECT_TRUE(u.update.incomplete) << broken;
    EXPECT_EQ(u.update.day, 122) << broken;
    EXPECT_EQ(names_in(u.dir.path), (Names{"NODEDIFF.129", "NODELIST.122"})) << broken;
  }
}
#endif

}  // namespace
