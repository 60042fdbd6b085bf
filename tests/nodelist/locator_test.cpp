/*
 * Checks the search for the newest nodelist, from the small helpers up to the whole. The helpers
 * split a path, read a day number from a name, give the years to search and build the dated path.
 * The search itself mostly runs on made-up listings with a fixed year, so its choices and its
 * German reasons can be compared exactly. The last group repeats the main cases on real files in a
 * temporary directory, using the platform's listing and the current year.
 */
#include "nodelist/locator.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/local_write_time.h"
#include "support/temp_dir.h"

namespace {

using platform::DirEntry;
using test_support::set_write_year;
using test_support::TempDir;
using test_support::write_file;

// Fixed so that the made-up listings do not depend on the clock. The expected reasons spell out
// years such as 2027 and 2023, so changing this value means changing those texts too.
constexpr int this_year = 2026;

// The four parts put together give the path again. The directory runs through the last slash of
// either kind and keeps it, and the extension starts at the last dot after that, dot included. A
// name such as ".hidden" is therefore all extension with an empty base name, and a drive needs its
// colon, so "c" alone is a base name.
TEST(SplitPath, DriveDirectoryBaseNameAndExtension) {
  const struct {
    const char* path;
    const char* drive;
    const char* directory;
    const char* base_name;
    const char* extension;
  } cases[] = {
      {"c:\\fido\\nodelist\\nodelist", "c:", "\\fido\\nodelist\\", "nodelist", ""},
      {"/srv/fido/nodelist.045", "", "/srv/fido/", "nodelist", ".045"},
      {"c:nodelist.045", "c:", "", "nodelist", ".045"},
      {"nodelist", "", "", "nodelist", ""},
      {"NODELIST.045.bak", "", "", "NODELIST.045", ".bak"},
      // A dot inside the directory is no extension; either slash ends it.
      {"d:\\fido.v2/lists\\nodelist", "d:", "\\fido.v2/lists\\", "nodelist", ""},
      {"/srv/fido/", "", "/srv/fido/", "", ""},
      {".hidden", "", "", "", ".hidden"},
      {"c", "", "", "c", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases) {
    const PathParts parts = split_path(c.path);
    EXPECT_EQ(parts.drive, c.drive) << c.path;
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.base_name, c.base_name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

// The number is read as decimal despite leading zeros, so "045" is 45. Blanks and one sign may
// come before the digits, and reading stops at the first other character: "12abc" gives 12, while
// "z45" and "- 5" give 0. A real day 0 and an extension without a number cannot be told apart by
// the result.
TEST(DayNumberOf, LeadingNumberAfterTheLastDot) {
  const struct {
    const char* name;
    int day;
  } cases[] = {
      {"nodelist.045", 45},
      {"NODELIST.0045", 45},
      {"nodelist.1000", 1000},
      {"nodelist.z45", 0},  // a packed copy
      {"nodelist.045.bak", 0},
      {"nodelist", 0},
      {"MyNodelist.txt", 0},
      {"nodelist.", 0},
      {"nodelist.12abc", 12},
      {"nodelist. 12", 12},  // blanks before the number are skipped
      {"nodelist.+7", 7},
      {"nodelist.-5", -5},
      {"nodelist.-", 0},
      {"nodelist.- 5", 0},
      {"nodelist.2147483647", INT_MAX},
      // Beyond the range of int the value is held at the limit.
      {"nodelist.2147483648", INT_MAX},
      {"nodelist.99999999999999999999999999", INT_MAX},
      {"nodelist.-2147483648", INT_MIN},
      {"nodelist.-99999999999999999999999999", INT_MIN},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(day_number_of(c.name), c.day) << c.name;
  }
}

// The order is the order of preference, and the year two back is left out on purpose of the rule:
// for 2026 the list skips 2024.
TEST(SearchedYears, ThisYearTheYearBeforeAndThreeBefore) {
  EXPECT_EQ(searched_years(2026), (std::vector<int>{2026, 2025, 2023}));
}

// The path is drive, directory, base name, a dot and the day; the extension ".txt" of the parts
// does not appear in it. Days of more than three digits are written in full, and the limits of int
// must come out unharmed.
TEST(DatedNodelistPath, AtLeastThreeDigitsAndTheSettingsExtensionDropped) {
  const PathParts parts{"c:", "\\fido\\nodelist\\", "nodelist", ".txt"};
  const struct {
    int day;
    const char* path;
  } cases[] = {
      {0, "c:\\fido\\nodelist\\nodelist.000"},
      {5, "c:\\fido\\nodelist\\nodelist.005"},
      {45, "c:\\fido\\nodelist\\nodelist.045"},
      {1234, "c:\\fido\\nodelist\\nodelist.1234"},
      {INT_MAX, "c:\\fido\\nodelist\\nodelist.2147483647"},
      // As with %03d, the sign takes one of the three places.
      {-5, "c:\\fido\\nodelist\\nodelist.-05"},
      {-123, "c:\\fido\\nodelist\\nodelist.-123"},
      {INT_MIN, "c:\\fido\\nodelist\\nodelist.-2147483648"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dated_nodelist_path(parts, c.day), c.path) << c.day;
  }
}

// A directory listing made up by the test; records which directory was
// asked for and how often.
struct FakeDirectory {
  // Given out as it stands at the time of the call, so a test may replace the entries and search
  // again.
  std::vector<DirEntry> entries;
  bool listable = true;
  platform::InputFailure failure;  // given when it is not listable
  std::vector<std::string> asked;

  // The returned function holds a pointer to this object, which must therefore outlive it. Every
  // call is recorded, even one that then reports failure.
  DirectoryLister lister() {
    return [this](const std::string& directory, std::vector<DirEntry>& out,
                  platform::InputFailure& why) {
      asked.push_back(directory);
      // Filled even when the listing is to fail, so that a search which ignored the return value
      // would find entries and fail its test.
      out = entries;
      if (!listable) {
        why = failure;
      }
      return listable;
    };
  }
};

// The year is settled first and the day only within it: "nodelist.003" of this year beats
// "nodelist.360" of last year. Names are compared without regard to case, and the path is built
// from the day number, not copied from the entry, so "nodelist.0045" yields "nodelist.045" and a
// name without a number yields "nodelist.000", whether or not a file has that name.
TEST(LocateNodelist, ChoosesTheYearThenTheHighestDay) {
  const int y = this_year;
  const struct {
    const char* what;
    std::vector<DirEntry> entries;
    const char* result;  // empty: not found
  } cases[] = {
      {"newest day of this year wins, in any listing order",
       {{"NODELIST.038", y}, {"NODELIST.045", y}, {"NODELIST.031", y}},
       "/fido/nodelist.045"},
      {"this year is taken even when last year has a higher day",
       {{"nodelist.360", y - 1}, {"nodelist.003", y}},
       "/fido/nodelist.003"},
      {"last year's only copy", {{"nodelist.360", y - 1}}, "/fido/nodelist.360"},
      {"two years back is never tried", {{"nodelist.200", y - 2}}, ""},
      {"a copy from the future is not found", {{"nodelist.001", y + 1}}, ""},
      {"two and three years back: the year three back, its highest day",
       {{"nodelist.300", y - 2}, {"nodelist.100", y - 3}, {"nodelist.200", y - 3}},
       "/fido/nodelist.200"},
      {"last year before three years back",
       {{"nodelist.300", y - 3}, {"nodelist.100", y - 1}},
       "/fido/nodelist.100"},
      {"four years back is never tried", {{"nodelist.100", y - 4}}, ""},
      {"only candidates choose the year",
       {{"readme.txt", y}, {"nodes.500", y}, {"nodelist.100", y - 1}},
       "/fido/nodelist.100"},
      {"only candidates give days",
       {{"nodlist.999", y}, {"NODES.500", y}, {"nodelist.100", y}},
       "/fido/nodelist.100"},
      {"a ZIP archive alone is no plain copy", {{"nodelist.z45", y}}, ""},
      {"a ZIP archive beside a plain copy",
       {{"nodelist.z52", y}, {"nodelist.045", y}},
       "/fido/nodelist.045"},
      {"another packer's archive counts as day 0", {{"NODELIST.A45", y}}, "/fido/nodelist.000"},
      {"four digits", {{"nodelist.1000", y}, {"nodelist.999", y}}, "/fido/nodelist.1000"},
      {"a leading zero too many", {{"nodelist.0045", y}}, "/fido/nodelist.045"},
      {"only the text after the last dot is read",
       {{"nodelist.045.bak", y}, {"nodelist.040", y}},
       "/fido/nodelist.040"},
      {"a name without extension counts as day 0", {{"NODELIST", y}}, "/fido/nodelist.000"},
      {"the name only has to contain nodelist", {{"MyNodelist.txt", y}}, "/fido/nodelist.000"},
      {"an empty directory", {}, ""},
  };
  for (const auto& c : cases) {
    FakeDirectory dir;
    dir.entries = c.entries;
    EXPECT_EQ(locate_nodelist("/fido/nodelist", this_year, dir.lister()).path, c.result) << c.what;
  }
}

// The ZIP archives among the candidates of the year found are listed
// apart, in the byte order of their names, with their extension's digits;
// they choose the year like any candidate.
TEST(LocateNodelist, ListsTheYearsZipArchivesApart) {
  const int y = this_year;
  FakeDirectory dir;
  // Only a "z" in either case followed by exactly two digits makes an archive, so z5, z522 and Z4x
  // are plain copies, as is A52. NODEDIFF.Z52 is no candidate at all, and the Z07 archive belongs
  // to the wrong year.
  dir.entries = {{"nodelist.z52", y},  {"NODELIST.Z45", y}, {"NODELIST.Z07", y - 1},
                 {"NODEDIFF.Z52", y},  {"NODELIST.A52", y}, {"nodelist.z5", y},
                 {"nodelist.z522", y}, {"NODELIST.Z4x", y}, {"nodelist.045", y - 1},
                 {"Nodelist.Z38", y}};
  const LocatedNodelist located = locate_nodelist("/fido/nodelist", y, dir.lister());
  EXPECT_EQ(located.year, y);
  std::vector<std::string> names;
  std::vector<int> digits;
  for (const ZipCandidate& archive : located.archives) {
    names.push_back(archive.name);
    digits.push_back(archive.digits);
  }
  // In byte order uppercase letters come before lowercase ones, so "NODELIST" precedes "Nodelist"
  // and that precedes "nodelist". The digits therefore follow as 45, 38, 52: the list is not
  // sorted by day, and whoever wants the newest archive must compare the digits.
  EXPECT_EQ(names, (std::vector<std::string>{"NODELIST.Z45", "Nodelist.Z38", "nodelist.z52"}));
  EXPECT_EQ(digits, (std::vector<int>{45, 38, 52}));
  // The other names of the year are plain copies, of day 0 here.
  EXPECT_EQ(located.path, "/fido/nodelist.000");
  // All ten entries of the listing are handed back, not just the candidates.
  EXPECT_EQ(located.entries.size(), dir.entries.size());

  // Archives alone: the year is found, there is no plain copy, and no
  // reason yet, since what the archives hold is still to be seen.
  dir.entries = {{"NODELIST.Z45", y - 1}, {"nodelist.100", y - 3}};
  // The archive of last year settles the year, so the plain copy from three years back is not used
  // as a substitute. An empty path together with an empty reason means that archives are left to
  // look into.
  const LocatedNodelist zipped = locate_nodelist("/fido/nodelist", y, dir.lister());
  EXPECT_EQ(zipped.year, y - 1);
  EXPECT_EQ(zipped.path, "");
  EXPECT_EQ(zipped.reason, "");
  ASSERT_EQ(zipped.archives.size(), 1u);
  EXPECT_EQ(zipped.archives[0].name, "NODELIST.Z45");
}

// Only the day comes from the entry that was found. The base name is that of the setting, so
// "nodelist2" gives "nodelist2.045" although the listing holds "nodelist.045", and an extension in
// the setting is replaced.
TEST(LocateNodelist, BuildsTheResultFromTheSettingNotFromTheFoundName) {
  FakeDirectory dir;
  dir.entries = {{"nodelist.045", this_year}};
  EXPECT_EQ(locate_nodelist("c:\\fido\\nodelist\\nodelist2", this_year, dir.lister()).path,
            "c:\\fido\\nodelist\\nodelist2.045");
  EXPECT_EQ(locate_nodelist("/fido/nodelist.txt", this_year, dir.lister()).path,
            "/fido/nodelist.045");
}

// Othernets name their nodelist after the network: a base name without
// "nodelist" in it is what the candidates' names must contain instead.
TEST(LocateNodelist, AnOthernetsBaseNameChoosesItsOwnCandidates) {
  const int y = this_year;
  // One directory shared by several networks, listed in mixed case and without order, so that each
  // setting has to pick out its own names.
  const std::vector<DirEntry> side_by_side = {
      {"FSXNET.011", y}, {"NODELIST.122", y}, {"FSXNET.036", y}, {"tqwnet.233", y}};
  // A base name that is empty or contains "nodelist" looks for "nodelist"; any other, such as
  // "net2", looks for itself and does not fall back. The years are chosen among the matching names
  // alone: a nodelist of this year does not keep fsxnet from taking last year's copy, and its copy
  // from two years back stays out of reach.
  const struct {
    const char* what;
    const char* setting;
    std::vector<DirEntry> entries;
    const char* result;  // empty: not found
  } cases[] = {
      {"fsxNet's newest copy", "/fido/nl/fsxnet", side_by_side, "/fido/nl/fsxnet.036"},
      {"FidoNet's beside it", "/fido/nl/nodelist", side_by_side, "/fido/nl/nodelist.122"},
      {"the extension of the setting is dropped", "/fido/nl/tqwnet.txt", side_by_side,
       "/fido/nl/tqwnet.233"},
      {"a base name with nodelist in it matches as nodelist does", "/fido/nl/nodelist2",
       side_by_side, "/fido/nl/nodelist2.122"},
      {"an empty base name matches as nodelist does", "/fido/nl/", side_by_side, "/fido/nl/.122"},
      {"a nodelist alone does not serve an othernet", "/fido/nl/net2", {{"nodelist.045", y}}, ""},
      {"only the othernet's copies choose the year",
       "/fido/nl/fsxnet",
       {{"nodelist.300", y}, {"fsxnet.100", y - 1}, {"fsxnet.200", y - 2}},
       "/fido/nl/fsxnet.100"},
      {"two years back is not tried for an othernet either",
       "/fido/nl/fsxnet",
       {{"fsxnet.200", y - 2}},
       ""},
      {"the name only has to contain the base name",
       "/fido/nl/fsxnet",
       {{"Old_FSXNET.040", y}},
       "/fido/nl/fsxnet.040"},
  };
  for (const auto& c : cases) {
    FakeDirectory dir;
    dir.entries = c.entries;
    EXPECT_EQ(locate_nodelist(c.setting, this_year, dir.lister()).path, c.result) << c.what;
  }
}

// The directory asked for is drive and directory joined, with the closing slash kept. A drive
// alone is enough to search, so "c:nodelist" lists "c:".
TEST(LocateNodelist, ListsDriveAndDirectoryOfTheSetting) {
  const struct {
    const char* setting;
    const char* listed;
  } cases[] = {
      {"c:\\fido\\nodelist\\nodelist", "c:\\fido\\nodelist\\"},
      {"/srv/fido/nodelist", "/srv/fido/"},
      {"c:nodelist", "c:"},
  };
  for (const auto& c : cases) {
    FakeDirectory dir;
    dir.entries = {{"nodelist.045", this_year}};
    locate_nodelist(c.setting, this_year, dir.lister());
    // Without this the loop below would pass when nothing was listed at all.
    ASSERT_FALSE(dir.asked.empty()) << c.setting;
    for (const std::string& asked : dir.asked) {
      EXPECT_EQ(asked, c.listed) << c.setting;
    }
  }
}

// With neither drive nor directory there is no place to search, and the current directory is not
// used in its stead. The entry offered here would match if a listing were made.
TEST(LocateNodelist, NoDirectoryPartFindsNothingWithoutListing) {
  FakeDirectory dir;
  dir.entries = {{"nodelist.045", this_year}};
  EXPECT_EQ(locate_nodelist("nodelist", this_year, dir.lister()).path, "");
  EXPECT_EQ(locate_nodelist("", this_year, dir.lister()).path, "");
  EXPECT_TRUE(dir.asked.empty());
}

// The failed return value decides, not the contents of the output list, which the fake fills all
// the same.
TEST(LocateNodelist, ADirectoryThatCannotBeListedFindsNothing) {
  FakeDirectory dir;
  dir.entries = {{"nodelist.045", this_year}};  // offered, but the listing fails
  dir.listable = false;
  EXPECT_EQ(locate_nodelist("/fido/nodelist", this_year, dir.lister()).path, "");
}

// Without a nodelist the reason names the directory searched and the
// first of: no directory at all, the directory missing, not listable, no
// name holding the word, no candidate of the years searched.
TEST(LocateNodelist, SaysWhyItFoundNone) {
  // The fixed year makes the expected texts come out as written: y + 1 is 2027, y - 2 is 2024 and
  // y - 4 is 2022.
  const int y = this_year;
  const struct {
    const char* what;
    const char* setting;
    std::vector<DirEntry> entries;
    bool listable;
    // The flag selects the wording: true reports the directory as missing and leaves the system's
    // text out, false appends that text to the message.
    platform::InputFailure failure;
    const char* reason;  // empty: found
  } cases[] = {
      {"no nodelist line",
       "",
       {},
       true,
       {},
       "die Konfiguration nennt keine Nodeliste (Zeile nodelist)"},
      {"a name without a directory",
       "nodelist",
       {{"nodelist.045", y}},
       true,
       {},
       "der Pfad nodelist nennt kein Verzeichnis"},
      {"a directory that does not exist",
       "/fido/nl/nodelist",
       {},
       false,
       {true, "No such file or directory"},
       "Verzeichnis /fido/nl/ existiert nicht"},
      {"a directory that cannot be listed",
       "c:\\fido\\nodelist",
       {},
       false,
       {false, "Permission denied"},
       "Verzeichnis c:\\fido\\ kann nicht gelesen werden: Permission denied"},
      {"an empty directory",
       "/fido/nl/nodelist",
       {},
       true,
       {},
       "im Verzeichnis /fido/nl/ hat kein Eintrag \"nodelist\" im Namen"},
      {"an othernet's name in a directory of nodelists",
       "/fido/nl/fsxnet",
       {{"NODELIST.122", y}, {"nodelist.115", y}},
       true,
       {},
       "im Verzeichnis /fido/nl/ hat kein Eintrag \"fsxnet\" im Namen"},
      {"candidates of other years only, each year once, newest first",
       "/fido/nl/nodelist",
       {{"nodelist.100", y - 2},
        {"nodelist.300", y + 1},
        {"NODELIST.200", y - 2},
        {"nodelist.050", y - 4},
        {"readme.txt", y}},
       true,
       {},
       "im Verzeichnis /fido/nl/ gibt es Eintraege mit \"nodelist\" im Namen nur aus den Jahren "
       "2027, 2024, 2022, gesucht wurden 2026, 2025, 2023"},
      {"found", "/fido/nl/nodelist", {{"nodelist.100", y - 3}}, true, {}, ""},
  };
  for (const auto& c : cases) {
    FakeDirectory dir;
    dir.entries = c.entries;
    dir.listable = c.listable;
    dir.failure = c.failure;
    const LocatedNodelist located = locate_nodelist(c.setting, this_year, dir.lister());
    EXPECT_EQ(located.reason, c.reason) << c.what;
    // In these cases a path and a reason exclude each other. That does not hold for a directory
    // whose year has archives only, where both are empty, so such a case does not fit this table.
    EXPECT_EQ(located.path.empty(), *c.reason != '\0') << c.what;
  }
}

// The names carry no leading zeros, so comparing them as text would put "nodelist.99" last; the
// expected 366 needs a comparison by number. The extra entry gives day 1 a second time, which must
// not disturb the choice.
TEST(LocateNodelist, AnyNumberOfCandidates) {
  FakeDirectory dir;
  for (int day = 1; day <= 366; ++day) {
    dir.entries.push_back({"nodelist." + std::to_string(day), this_year});
  }
  dir.entries.push_back({"nodelist.001", this_year});
  EXPECT_EQ(locate_nodelist("/fido/nodelist", this_year, dir.lister()).path, "/fido/nodelist.366");
}

// The same search on real files, through the platform's directory listing
// and the local clock.
class LocateOnDisk : public testing::Test {
 protected:
  TempDir temp;
  // Read once for each test, so that the files are dated and searched with the same year even if
  // the year changes while the test runs.
  int year = platform::current_local_year();

  // Creates a small file, and any directories above it, whose write time lies in the given year.
  // The time is set last, because writing the contents would replace it with the current time.
  std::filesystem::path add_file(const std::string& name, int write_year) {
    const std::filesystem::path path = temp.path / name;
    std::filesystem::create_directories(path.parent_path());
    write_file(path, "Zone,2,Europe\n");
    set_write_year(path, write_year);
    return path;
  }

  // Searches with the platform's own listing. Just the path is returned; tests that look at the
  // reason call the search directly.
  std::string locate(const std::string& setting) {
    return locate_nodelist(setting, year, platform::list_directory).path;
  }
};

// The directory is created as "Fido" and the files in uppercase, while the setting is all
// lowercase, so both the listing and the later opening have to match names without regard to case,
// also where the file system itself does not. Day 300 loses because it is from last year.
TEST_F(LocateOnDisk, UpperCaseDistributionNamesInALowercasedDirectory) {
  add_file("Fido/NODELIST.031", year);
  add_file("Fido/NODELIST.045", year);
  add_file("Fido/NODELIST.038", year);
  add_file("Fido/NODELIST.300", year - 1);
  const std::string expected = temp.file("fido/nodelist.045");
  EXPECT_EQ(locate(temp.file("fido/nodelist")), expected);
  // The result opens, although it names the file in lowercase.
  platform::InputFailure failure;
  std::FILE* file = platform::open_for_reading(expected, failure);
  // Stops the test before the close below, since fclose must not be given a null pointer.
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

// Two settings that differ only in their base name search the same directory and must each get
// their own network's newest copy, 036 and 122. The first result is opened as well, as its
// lowercase name differs from the one on disk.
TEST_F(LocateOnDisk, AnOthernetsUpperCaseCopiesBesideTheNodelist) {
  add_file("Fido/FSXNET.011", year);
  add_file("Fido/FSXNET.036", year);
  add_file("Fido/NODELIST.122", year);
  const std::string expected = temp.file("fido/fsxnet.036");
  EXPECT_EQ(locate(temp.file("fido/fsxnet")), expected);
  EXPECT_EQ(locate(temp.file("fido/nodelist")), temp.file("fido/nodelist.122"));
  platform::InputFailure failure;
  std::FILE* file = platform::open_for_reading(expected, failure);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
}

TEST_F(LocateOnDisk, LastYearsOnlyCopy) {
  add_file("nodelist.360", year - 1);
  EXPECT_EQ(locate(temp.file("nodelist")), temp.file("nodelist.360"));
}

// The only copy lies in the skipped year, so the result is empty even though a matching file is
// there.
TEST_F(LocateOnDisk, TwoYearsBackIsNotFound) {
  add_file("nodelist.200", year - 2);
  EXPECT_EQ(locate(temp.file("nodelist")), "");
}

// Day 300 is the highest number on disk but belongs to the skipped year; among the two files from
// three years back the higher day, 200, wins.
TEST_F(LocateOnDisk, TwoAndThreeYearsBackGiveTheYearThreeBack) {
  add_file("nodelist.300", year - 2);
  add_file("nodelist.100", year - 3);
  add_file("nodelist.200", year - 3);
  EXPECT_EQ(locate(temp.file("nodelist")), temp.file("nodelist.200"));
}

// Entries are not filtered by kind. The directory has no extension and so counts as day 0, but its
// time lies in this year, which is enough to win over day 45 of last year.
TEST_F(LocateOnDisk, ASubDirectoryIsACandidateWithDay0) {
  add_file("nodelist.045", year - 1);
  const std::filesystem::path sub = temp.path / "nodelist";
  std::filesystem::create_directory(sub);
#ifndef _WIN32
  // The Windows C runtime cannot date a directory; there the new directory
  // carries the time of its creation, which lies in this year as well.
  set_write_year(sub, year);
#endif
  EXPECT_EQ(locate(temp.file("nodelist")), temp.file("nodelist.000"));
}

// The leading dot neither hides the entry from the listing nor stops the name from containing
// "nodelist", so day 50 beats day 45. The result is built from the setting and therefore has no
// leading dot.
TEST_F(LocateOnDisk, AHiddenEntryIsACandidate) {
  add_file("nodelist.045", year);
  add_file(".nodelist.050", year);
  EXPECT_EQ(locate(temp.file("nodelist")), temp.file("nodelist.050"));
}

// The real listing has to report a missing directory as missing, so that the reason uses that
// wording and not the one for a directory that cannot be read.
TEST_F(LocateOnDisk, AMissingDirectoryFindsNothing) {
  EXPECT_EQ(locate(temp.file("missing/nodelist")), "");
  const std::string missing = temp.file("missing/");
  EXPECT_EQ(locate_nodelist(missing + "nodelist", year, platform::list_directory).reason,
            "Verzeichnis " + missing + " existiert nicht");
}

#ifndef _WIN32
// A file where the directory should be is there, but cannot be listed.
TEST_F(LocateOnDisk, AFileNamedAsTheDirectoryCannotBeListed) {
  // Creates a plain file with the name the setting uses for its directory. The path exists, so the
  // reason must give the system's error instead of saying that the directory does not exist.
  add_file("fido", year);
  const std::string directory = temp.file("fido/");
  EXPECT_EQ(locate_nodelist(directory + "nodelist", year, platform::list_directory).reason,
            "Verzeichnis " + directory + " kann nicht gelesen werden: Not a directory");
}
#endif

}  // namespace
