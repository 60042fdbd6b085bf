// Choosing the nodelist among plain copies and ZIP archives, on a real
// disk: the newest day's plain file, or its archive unpacked beside it;
// every archive that cannot be read reported, and the next day taken.
#include "app/nodelist_choice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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
using test_support::zip_bytes;
using test_support::ZipFileLayout;
using test_support::ZipLayout;
using Names = std::vector<std::string>;

// A list as distributed, its header carrying its check value.
std::string list_of(int day) {
  return test_support::with_check_value(";S Day number " + std::to_string(day) +
                                        "\r\n,1,BBS,Town,Jane,-Unpublished-,300,CM,IBN:day" +
                                        std::to_string(day) + ".example\r\n\x1a");
}

std::string hex_of(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

std::string as_configured(std::string path) {
  lower_in_place(path.data(), path.data() + path.size());
  return path;
}

// One choice in a fresh directory. Both streams go into one log, in the
// order they are printed, each line marked by its stream.
struct Choice {
  TempDir dir;
  FaultyFileSystem faulty;
  std::string log;
  NodelistChoice choice;
  NodelistPlan plan;    // what plan_nodelist foresaw, before the choice
  Names before_choice;  // the directory after the plan, before the choice
  int year = platform::current_local_year();
  bool check = true;  // crccheck on

  void add(const std::string& name, const std::string& content, int years_ago = 0) {
    write_file(dir.path / name, content);
    set_write_year(dir.path / name, year - years_ago);
  }

  void run() {
    Settings settings;
    settings.nodelist = as_configured(dir.file("nodelist"));
    settings.verify_check_value = check;
    const LocatedNodelist located =
        locate_nodelist(settings.nodelist, year, platform::list_directory);
    const Console console{[this](std::string_view text) { log += "out: " + std::string(text); },
                          [this](std::string_view text) { log += "err: " + std::string(text); }};
    const RunEnvironment env{console, platform::list_directory, year, faulty.files()};
    plan = plan_nodelist(settings, located);
    before_choice = names_in(dir.path);
    choice = choose_nodelist(settings, located, env);
  }

  std::string path_of(const std::string& name) const { return as_configured(dir.slashed()) + name; }
  std::string unpacking(const std::string& archive) const {
    return "out: " + message::unpacking(path_of(archive));
  }
  std::string creating(const std::string& name) const {
    return "out: " + message::creating_file(path_of(name));
  }
  std::string unreadable(const std::string& archive, const std::string& reason) const {
    return "err: " + message::archive_cannot_be_read(path_of(archive)) +
           "err: " + message::reason(reason);
  }
};

// The archive of the newest day is unpacked into that day's file, byte for
// byte; the archive stays as it was.
TEST(NodelistChoice, UnpacksTheNewestDaysArchiveBesideIt) {
  Choice c;
  const std::string archive = test_support::zip_of_one_file("NODELIST.052", list_of(52));
  c.add("NODELIST.045", list_of(45));
  c.add("NODELIST.Z52", archive);
  c.run();
  EXPECT_EQ(c.log, c.unpacking("NODELIST.Z52") + c.creating("NODELIST.052"));
  EXPECT_TRUE(c.choice.found);
  EXPECT_EQ(c.choice.day, 52);
  EXPECT_FALSE(c.choice.archive_unreadable || c.choice.write_failed);
  EXPECT_EQ(read_file(c.dir.path / "NODELIST.052"), list_of(52));
  EXPECT_EQ(read_file(c.dir.path / "NODELIST.Z52"), archive);
  EXPECT_EQ(names_in(c.dir.path), (Names{"NODELIST.045", "NODELIST.052", "NODELIST.Z52"}));
}

// A day's plain file wins over its archive, which is not unpacked; last
// year's file of that day does not, and is replaced.
TEST(NodelistChoice, ThePlainFileOfTheDayWinsWhenItIsOfTheYear) {
  const struct {
    const char* what;
    int plain_years_ago;
    bool unpacked;
  } cases[] = {{"this year's plain file", 0, false}, {"last year's plain file", 1, true}};
  for (const auto& k : cases) {
    Choice c;
    c.add("NODELIST.Z52", test_support::zip_of_one_file("NODELIST.052", list_of(52)));
    c.add("NODELIST.052", "an earlier copy\r\n", k.plain_years_ago);
    c.run();
    EXPECT_EQ(c.log, k.unpacked ? c.unpacking("NODELIST.Z52") + c.creating("NODELIST.052") : "")
        << k.what;
    EXPECT_EQ(c.choice.day, 52) << k.what;
    EXPECT_EQ(read_file(c.dir.path / "NODELIST.052") == list_of(52), k.unpacked) << k.what;
  }
}

// Nodemill --check's plan foresees the choice, writing nothing: the day,
// and the archive that would be unpacked into which file, or none.
TEST(NodelistChoice, ThePlanForeseesTheChoiceAndWritesNothing) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, int>> files;  // name, years ago
    int day;
    Names archives;
    Names unpacked_into;
  } cases[] = {
      {"the newest day zipped",
       {{"NODELIST.045", 0}, {"NODELIST.Z52", 0}},
       52,
       {"NODELIST.Z52"},
       {"NODELIST.052"}},
      {"this year's plain file of the day", {{"NODELIST.Z52", 0}, {"NODELIST.052", 0}}, 52, {}, {}},
      {"last year's plain file of the day",
       {{"NODELIST.Z52", 0}, {"NODELIST.052", 1}},
       52,
       {"NODELIST.Z52"},
       {"NODELIST.052"}},
      {"plain copies only", {{"NODELIST.038", 0}, {"NODELIST.045", 0}}, 45, {}, {}},
  };
  for (const auto& k : cases) {
    Choice c;
    Names names;
    for (const auto& [name, years_ago] : k.files) {
      const int day = day_number_of(name);
      c.add(name,
            name.find(".Z") != std::string::npos
                ? test_support::zip_of_one_file("NODELIST.052", list_of(52))
                : list_of(day),
            years_ago);
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    c.run();
    EXPECT_EQ(c.before_choice, names) << k.what;
    EXPECT_TRUE(c.plan.found) << k.what;
    EXPECT_EQ(c.plan.day, k.day) << k.what;
    EXPECT_EQ(c.plan.day, c.choice.day) << k.what;
    Names archives;
    Names unpacked_into;
    for (std::size_t i = 0; i < c.plan.archives.size(); ++i) {
      archives.push_back(c.plan.archives[i].substr(c.path_of("").size()));
      unpacked_into.push_back(c.plan.unpacked_into[i].substr(c.path_of("").size()));
    }
    EXPECT_EQ(archives, k.archives) << k.what;
    EXPECT_EQ(unpacked_into, k.unpacked_into) << k.what;
  }
}

#ifndef _WIN32
// The unpacked file takes the name the scan reads: last year's copy in
// another letter case is replaced under its own name, not put beside it.
TEST(NodelistChoice, ReplacesLastYearsCopyUnderItsOwnName) {
  Choice c;
  c.add("NODELIST.Z52", test_support::zip_of_one_file("NODELIST.052", list_of(52)));
  c.add("nodelist.052", "last year's list\r\n", 1);
  c.run();
  EXPECT_EQ(c.log, c.unpacking("NODELIST.Z52") + c.creating("nodelist.052"));
  EXPECT_EQ(read_file(c.dir.path / "nodelist.052"), list_of(52));
  EXPECT_EQ(names_in(c.dir.path), (Names{"NODELIST.Z52", "nodelist.052"}));
}
#endif

// An archive that cannot be read is reported with its reason and gives no
// day; one found so while locating is reported before anything else, and
// one found so while unpacking leaves nothing behind. The older day is
// converted then.
TEST(NodelistChoice, AnArchiveThatCannotBeReadIsReportedAndTheNextDayTaken) {
  ZipLayout two;
  two.files = {ZipFileLayout{}, ZipFileLayout{}};
  two.files[0].name = "NODELIST.052";
  two.files[1].name = "README.TXT";
  ZipLayout changed_crc;
  changed_crc.files = {ZipFileLayout{}};
  changed_crc.files[0].name = "NODELIST.052";
  changed_crc.files[0].content = list_of(52);
  changed_crc.files[0].crc32 = 0x12345678;
  const std::string whole = test_support::zip_of_one_file("NODELIST.052", list_of(52));
  const struct {
    const char* what;
    std::string archive;
    bool while_unpacking;
    std::string reason;
  } cases[] = {
      {"not a ZIP archive", "PK no archive at all", false,
       std::string(message::zip_reason::not_an_archive)},
      {"cut short", whole.substr(0, whole.size() - 10), false,
       std::string(message::zip_reason::not_an_archive)},
      {"two files", zip_bytes(two), false, message::zip_reason::file_count(2)},
      {"the wrong day", test_support::zip_of_one_file("NODELIST.053", list_of(53)), false,
       message::zip_reason::wrong_name("NODELIST.053", "nodelist", 52)},
      {"another list's name", test_support::zip_of_one_file("FSXNET.052", list_of(52)), false,
       message::zip_reason::wrong_name("FSXNET.052", "nodelist", 52)},
      {"a CRC-32 that differs", zip_bytes(changed_crc), true, ""},
  };
  for (const auto& k : cases) {
    Choice c;
    c.add("NODELIST.045", list_of(45));
    c.add("NODELIST.Z52", k.archive);
    c.run();
    if (k.while_unpacking) {
      EXPECT_EQ(c.log.rfind(c.unpacking("NODELIST.Z52") + "err: FEHLER: Archiv ", 0), 0u)
          << k.what << "\n"
          << c.log;
    } else {
      EXPECT_EQ(c.log, c.unreadable("NODELIST.Z52", k.reason)) << k.what;
    }
    EXPECT_TRUE(c.choice.found) << k.what;
    EXPECT_EQ(c.choice.day, 45) << k.what;
    EXPECT_TRUE(c.choice.archive_unreadable) << k.what;
    EXPECT_FALSE(c.choice.write_failed) << k.what;
    EXPECT_EQ(names_in(c.dir.path), (Names{"NODELIST.045", "NODELIST.Z52"})) << k.what;
  }
}

// Of two archives of one day, the first in the byte order of the names
// that unpacks; those found unreadable while locating come first of all,
// in that order too.
TEST(NodelistChoice, TwoArchivesOfOneDayAndTheOrderOfTheReports) {
  ZipLayout changed_crc;
  changed_crc.files = {ZipFileLayout{}};
  changed_crc.files[0].name = "NODELIST.052";
  changed_crc.files[0].content = list_of(52);
  changed_crc.files[0].crc32 = 0x12345678;
  Choice c;
  c.add("NODELIST.Z52", zip_bytes(changed_crc));
  c.add("NODELIST_A.Z52", test_support::zip_of_one_file("nodelist.052", list_of(52)));
  c.add("NODELIST.Z45", "no archive");
  c.add("NODELIST.Z38", "no archive either");
  c.run();
  const std::string not_an_archive(message::zip_reason::not_an_archive);
  EXPECT_EQ(c.log,
            c.unreadable("NODELIST.Z38", not_an_archive) +
                c.unreadable("NODELIST.Z45", not_an_archive) + c.unpacking("NODELIST.Z52") +
                c.unreadable("NODELIST.Z52",
                             "CRC-32 von NODELIST.052 falsch: erwartet 12345678, berechnet " +
                                 hex_of(test_support::plain_crc32(list_of(52)))) +
                c.unpacking("NODELIST_A.Z52") + c.creating("nodelist.052"));
  EXPECT_EQ(c.choice.day, 52);
  EXPECT_TRUE(c.choice.archive_unreadable);
  EXPECT_EQ(read_file(c.dir.path / "nodelist.052"), list_of(52));
}

// An unpacked file that cannot be put in place is reported as every
// output file is, with the system's reason; nothing is left of it, the
// other archives of that day are not tried, and the next day is taken. A
// directory that cannot be locked fails each day's archive so, and the
// plain copy of an older day is converted.
TEST(NodelistChoice, AnUnpackedFileThatCannotBeWrittenGivesTheNextDay) {
  for (const FileStep step : {FileStep::create, FileStep::write, FileStep::flush, FileStep::close,
                              FileStep::rename, FileStep::lock, FileStep::busy}) {
    Choice c;
    c.faulty.failing = step;
    c.add("NODELIST.038", list_of(38));
    c.add("NODELIST.Z45", test_support::zip_of_one_file("NODELIST.045", list_of(45)));
    c.add("NODELIST.Z52", test_support::zip_of_one_file("NODELIST.052", list_of(52)));
    c.add("NODELIST_A.Z52", test_support::zip_of_one_file("NODELIST.052", list_of(52)));
    c.run();
    const std::string label = test_support::step_name(step);
    const bool busy = step == FileStep::busy;
    const bool every_time = busy || step == FileStep::lock;
    const auto failed = [&](const std::string& name) {
      const std::string path = c.path_of(name);
      const std::string why = busy ? message::lock_held_too_long(60, FaultyFileSystem::busy_holder)
                                   : label + " failed (test)";
      return (busy ? "" : c.creating(name)) + "err: " +
             (busy ? message::written_by_another_run(path) : message::cannot_be_written(path)) +
             "err: " + message::reason(why);
    };
    // The lock is taken before the unpacking begins.
    const auto unpacking = [&](const std::string& archive) {
      return busy ? "" : c.unpacking(archive);
    };
    EXPECT_EQ(c.log, unpacking("NODELIST.Z52") + failed("NODELIST.052") +
                         unpacking("NODELIST.Z45") +
                         (every_time ? failed("NODELIST.045") : c.creating("NODELIST.045")))
        << label;
    EXPECT_EQ(c.choice.day, every_time ? 38 : 45) << label;
    EXPECT_TRUE(c.choice.write_failed) << label;
    EXPECT_FALSE(c.choice.archive_unreadable) << label;
    Names left{"NODELIST.038", "NODELIST.Z45", "NODELIST.Z52", "NODELIST_A.Z52"};
    if (!every_time) {
      left.insert(left.begin() + 1, "NODELIST.045");
    }
    EXPECT_EQ(names_in(c.dir.path), left) << label;
  }
}

// With the check on, the list in a sound archive is checked before it
// takes its place: one without a check value, or with a wrong one, is not
// kept, the archive counts as unreadable with the values or the reason,
// and the next day is taken. With the check off, it is unpacked.
TEST(NodelistChoice, ADamagedListInASoundArchiveIsNotKept) {
  std::string wrong = list_of(52);
  wrong[wrong.find("Jane")] = 'j';
  const std::string value = wrong.substr(wrong.find(" : ") + 3, 5);
  const std::string body = wrong.substr(wrong.find('\n') + 1);
  const struct {
    const char* what;
    std::string list;
    std::string reason;
  } cases[] = {
      {"a wrong check value", wrong,
       message::zip_reason::list_check_value_wrong(
           "NODELIST.052", static_cast<unsigned>(std::stoi(value)),
           test_support::plain_nodelist_check(wrong).computed)},
      {"no check value", body,
       message::zip_reason::list_without_check_value("NODELIST.052",
                                                     message::missing_value_reason::not_a_header)},
      {"an empty list", "",
       message::zip_reason::list_without_check_value("NODELIST.052",
                                                     message::missing_value_reason::empty)},
  };
  for (const auto& k : cases) {
    for (const bool check : {true, false}) {
      Choice c;
      c.check = check;
      c.add("NODELIST.045", list_of(45));
      c.add("NODELIST.Z52", test_support::zip_of_one_file("NODELIST.052", k.list));
      c.run();
      EXPECT_EQ(c.log, c.unpacking("NODELIST.Z52") + (check ? c.unreadable("NODELIST.Z52", k.reason)
                                                            : c.creating("NODELIST.052")))
          << k.what << ", check " << check;
      EXPECT_EQ(c.choice.day, check ? 45 : 52) << k.what;
      EXPECT_EQ(c.choice.archive_unreadable, check) << k.what;
      EXPECT_FALSE(c.choice.write_failed) << k.what;
      Names left{"NODELIST.045", "NODELIST.Z52"};
      if (!check) {
        left.insert(left.begin() + 1, "NODELIST.052");
      }
      EXPECT_EQ(names_in(c.dir.path), left) << k.what;
    }
  }
}

// A run that waited for the lock while another unpacked the same list
// takes that list as it is, and unpacks nothing itself.
TEST(NodelistChoice, AListUnpackedMeanwhileByAnotherRunIsTaken) {
  Choice c;
  c.add("NODELIST.045", list_of(45));
  c.add("NODELIST.Z52", test_support::zip_of_one_file("NODELIST.052", list_of(52)));
  c.faulty.on_call = [&c](const std::string& call) {
    if (call.rfind("lock ", 0) == 0) {
      write_file(c.dir.path / "NODELIST.052", "made by another run\r\n");
    }
  };
  c.run();
  EXPECT_EQ(c.log, "");
  EXPECT_TRUE(c.choice.found);
  EXPECT_EQ(c.choice.day, 52);
  EXPECT_EQ(read_file(c.dir.path / "NODELIST.052"), "made by another run\r\n");
}

// Without a plain copy, archives that give no list leave no nodelist, and
// the reason says so; without any candidate, the locator's reason stands.
// When an archive's list could not be written, the reason says that
// instead of claiming the archives held nothing.
TEST(NodelistChoice, NoListFromAnyArchive) {
  Choice c;
  c.add("NODELIST.Z52", "no archive");
  c.add("NODELIST.045", list_of(45), 1);
  c.run();
  EXPECT_FALSE(c.choice.found);
  EXPECT_TRUE(c.choice.archive_unreadable);
  EXPECT_EQ(c.choice.reason, message::locator_reason::no_archive_gave_a_list(
                                 as_configured(c.dir.slashed()), "nodelist", c.year));

  Choice unwritten;
  unwritten.faulty.failing = FileStep::create;
  unwritten.add("NODELIST.Z52", test_support::zip_of_one_file("NODELIST.052", list_of(52)));
  unwritten.run();
  EXPECT_FALSE(unwritten.choice.found);
  EXPECT_TRUE(unwritten.choice.write_failed);
  EXPECT_FALSE(unwritten.choice.archive_unreadable);
  EXPECT_EQ(unwritten.choice.reason,
            message::locator_reason::archive_list_not_written(
                as_configured(unwritten.dir.slashed()), "nodelist", unwritten.year));

  Choice empty;
  empty.run();
  EXPECT_FALSE(empty.choice.found);
  EXPECT_EQ(empty.choice.reason, message::locator_reason::no_name_contains(
                                     as_configured(empty.dir.slashed()), "nodelist"));
  EXPECT_EQ(empty.log, "");
}

}  // namespace
