/*
 * Checks how configuration text turns into a Settings and a FlagList: which word of a line becomes
 * the value, what a comment mark drops, which of several lines wins and when a value turns a
 * switch on. The Settings tests pass their text through load(), which runs read_settings over a
 * reader and returns everything it filled in. The LoadSettings tests call load_settings with a
 * path instead, because opening, error messages and the result code belong to that step. Every
 * load starts from fresh settings, so no case depends on an earlier one.
 */
#include "config/settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/capture_console.h"
#include "support/text_input.h"

namespace {

// What one reading left behind. complete stays false when no reader could be made, so an empty
// result can be told from a configuration that sets nothing.
struct Loaded {
  Settings settings;
  FlagList flags;
  bool complete = false;
};

Loaded load(const std::string& text) {
  Loaded result;
  TextReader reader = reader_over(text);
  // The ASSERT macros need a function returning void, so the failure is recorded here and the
  // untouched result returned by hand.
  if (reader.file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return result;
  }
  result.complete = read_settings(reader, result.settings, result.flags);
  close_text_file(reader);
  return result;
}

// A value ends at the first blank, so "c:\my files\nodes.inc" leaves "c:\my", and the carriage
// return of the first line does not become part of its path.
TEST(Settings, ValuesAreLowercaseSecondWords) {
  const Loaded l = load(
      "NodeList C:\\Fido\\NL\\NODELIST\r\n"
      "nodescan IBN INA\n"
      "DomainName @FidoNet extra words\n"
      "binkdout c:\\my files\\nodes.inc\n"
      "itrackroutingfile c:\\itrack\\route.cfg\n"
      "default_zone 2\n");
  EXPECT_TRUE(l.complete);
  EXPECT_EQ(l.settings.nodelist, "c:\\fido\\nl\\nodelist");
  EXPECT_EQ(l.flags, (FlagList{"ibn", "ina"}));
  // The flags go to the FlagList; the nodescan setting itself keeps the first word of the line.
  EXPECT_EQ(l.settings.nodescan, "nodescan");
  EXPECT_EQ(l.settings.domainname, "@fidonet");
  EXPECT_EQ(l.settings.binkdout, "c:\\my");
  EXPECT_EQ(l.settings.itrackroutingfile, "c:\\itrack\\route.cfg");
  EXPECT_EQ(l.settings.default_zone, "2");
  EXPECT_EQ(l.settings.binkdconf, "");
  EXPECT_EQ(l.settings.work_binkdconf, 0);
  EXPECT_EQ(l.settings.work_itrack, 1);
}

// A comment mark drops its whole line, even the part in front of it: the third line does not
// replace the first path.
TEST(Settings, CommentLinesAnywhereAreIgnored) {
  const Loaded l = load(
      "nodelist c:\\real\\nodelist\n"
      ";nodelist c:\\old\\nodelist\n"
      "nodelist c:\\new\\nodelist ; newest\n"
      "binkdout c:\\out\\100%.inc\n");
  EXPECT_EQ(l.settings.nodelist, "c:\\real\\nodelist");
  // The '%' inside the path has the same effect as a ';', so binkdout is not set at all.
  EXPECT_EQ(l.settings.binkdout, "");
}

TEST(Settings, ALineNamingSeveralKeywordsSetsEach) {
  // The last line that names a keyword wins, even when it names it only in
  // its value.
  const Loaded l = load(
      "nodelist c:\\fido\\nodelist\\nodelist\n"
      "binkdout c:\\fido\\nodelist\\nodes.inc\n");
  EXPECT_EQ(l.settings.binkdout, "c:\\fido\\nodelist\\nodes.inc");
  // The second line contains both words, and each setting takes that line's second word, replacing
  // the path from the first line.
  EXPECT_EQ(l.settings.nodelist, "c:\\fido\\nodelist\\nodes.inc");
}

// A switch needs a value of at least two characters: "x" leaves work_binkdconf at 0 and "xy" sets
// it to 1. The value itself is not examined further here.
TEST(Settings, Switches) {
  const struct {
    const char* text;
    int work_binkdconf;
    int work_itrack;
  } cases[] = {
      {"binkdconf x\n", 0, 0},         {"binkdconf xy\n", 1, 0},         {"binkdconf\n", 0, 0},
      {"itrackroutingfile r\n", 0, 0}, {"itrackroutingfile rt\n", 0, 1}, {"", 0, 0},
  };
  for (const auto& c : cases) {
    const Loaded l = load(c.text);
    EXPECT_EQ(l.settings.work_binkdconf, c.work_binkdconf) << c.text;
    EXPECT_EQ(l.settings.work_itrack, c.work_itrack) << c.text;
  }
}

// The rules are on for exactly fts5001 and fts1038, compared after lowercasing; a longer or
// shorter word is stored but leaves them off. The last line that counts decides, so "off" after
// fts1038 turns them off again, while a line with a ';' changes nothing. A path containing the
// keyword is stored as its value too, without turning the rules on.
TEST(Settings, BinkpHostMode) {
  const struct {
    const char* text;
    const char* binkdhosts;
    bool binkp_host_rules;
  } cases[] = {
      {"binkdhosts fts5001\n", "fts5001", 1},
      {"BinkdHosts\tFTS5001 later words\n", "fts5001", 1},
      {"binkdhosts fts1038\n", "fts1038", 1},
      {"BinkdHosts\tFTS1038 later words\n", "fts1038", 1},
      {"binkdhosts fts1038x\n", "fts1038x", 0},
      {"binkdhosts fts-5001\n", "fts-5001", 0},
      {"binkdhosts fts500\n", "fts500", 0},
      {"binkdhosts fts5001x\n", "fts5001x", 0},
      {"binkdhosts\n", "", 0},
      {"", "", 0},
      {"binkdhosts fts1038\nbinkdhosts off\n", "off", 0},
      {"binkdhosts off\nbinkdhosts fts1038 ; on\n", "off", 0},
      {"binkdout ./binkdhosts.inc\n", "./binkdhosts.inc", 0},
      {"binkdout fts1038 binkdhosts\n", "fts1038", 1},
  };
  for (const auto& c : cases) {
    const Loaded l = load(c.text);
    EXPECT_EQ(l.settings.binkdhosts, c.binkdhosts) << c.text;
    EXPECT_EQ(l.settings.binkp_host_rules, c.binkp_host_rules) << c.text;
  }
}

// The check value is compared unless a line says "crccheck off"; any
// other value, or a path that happens to hold the word, leaves it on.
TEST(Settings, CheckValue) {
  // The line "CRCCHECK Off ; ..." is a comment as a whole, so the comparison stays on. In
  // "binkdout off crccheck" the keyword comes last, yet the second word "off" is its value.
  const struct {
    const char* text;
    bool verify_check_value;
  } cases[] = {
      {"", 1},
      {"crccheck off\n", 0},
      {"CRCCHECK Off ; the list of this network carries a wrong value\n", 1},
      {"CrcCheck\tOFF later words\n", 0},
      {"crccheck on\n", 1},
      {"crccheck\n", 1},
      {"crccheck offline\n", 1},
      {"crccheck off\ncrccheck on\n", 1},
      {"nodelist ./crccheck/nodelist\n", 1},
      {"binkdout off crccheck\n", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load(c.text).settings.verify_check_value, c.verify_check_value) << c.text;
  }
}

// Only the whole word "on", in any case, turns the switch on. In the case with two lines "onx"
// replaces "on", so the switch goes back to off.
TEST(Settings, BinkdStar) {
  const struct {
    const char* text;
    const char* binkdstar;
    bool star_for_missing_address;
  } cases[] = {
      {"binkdstar on\n", "on", 1},
      {"BinkdStar ON\n", "on", 1},
      {"binkdstar off\n", "off", 0},
      {"binkdstar yes\n", "yes", 0},
      {"binkdstar\n", "", 0},
      {"", "", 0},
      {"binkdstar on\nbinkdstar onx\n", "onx", 0},
      {"binkdstar on ; later\n", "", 0},
      {"binkdout ./binkdstar.inc\n", "./binkdstar.inc", 0},
  };
  for (const auto& c : cases) {
    const Loaded l = load(c.text);
    EXPECT_EQ(l.settings.binkdstar, c.binkdstar) << c.text;
    EXPECT_EQ(l.settings.star_for_missing_address, c.star_for_missing_address) << c.text;
  }
}

// "on" stands for the word nodediff, while "off" or no value gives an empty word. Anything else is
// kept, lowercased, as the word itself.
TEST(Settings, Nodediffs) {
  const struct {
    const char* text;
    const char* word;  // empty: no diff is applied
  } cases[] = {
      {"", ""},
      {"nodediffs on\n", "nodediff"},
      {"NodeDiffs ON extra\n", "nodediff"},
      {"nodediffs off\n", ""},
      {"nodediffs\n", ""},
      {"nodediffs FSXDIFF\n", "fsxdiff"},
      {"nodediffs on\nnodediffs off\n", ""},
      {"nodediffs on ; later\n", ""},
      // A word, not a path: it is what the names contain, as given.
      {"nodediffs onward\n", "onward"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(load(c.text).settings.nodediff_word, c.word) << c.text;
  }
}

// A line sets every keyword it contains, so no keyword may contain
// another: a line naming one keyword sets that keyword alone.
TEST(Settings, EachKeywordLineSetsItsOwnSettingAlone) {
  // Pairs each keyword with a pointer to its member, so one loop can read any setting by name. A
  // keyword not listed here is not checked against the others.
  const std::vector<std::pair<const char*, std::string Settings::*>> keywords = {
      {"nodelist", &Settings::nodelist},
      {"nodescan", &Settings::nodescan},
      {"binkdconf", &Settings::binkdconf},
      {"binkdout", &Settings::binkdout},
      {"default_zone", &Settings::default_zone},
      {"itrackroutingfile", &Settings::itrackroutingfile},
      {"domainname", &Settings::domainname},
      {"binkdhosts", &Settings::binkdhosts},
      {"binkdstar", &Settings::binkdstar},
      {"crccheck", &Settings::crccheck},
      {"nodediffs", &Settings::nodediffs},
  };
  for (const auto& [word, own] : keywords) {
    const Loaded l = load(std::string(word) + " value\n");
    for (const auto& [other_word, other] : keywords) {
      const std::string& text = l.settings.*other;
      if (other == own) {
        // Only asks for some text, because nodescan keeps the first word of its line and not
        // "value".
        EXPECT_FALSE(text.empty()) << word;
      } else {
        EXPECT_EQ(text, "") << word << " sets " << other_word;
      }
    }
  }
}

// Flags are the words that do not contain "nodescan", in their order and with duplicates kept.
// Only blanks and tabs separate them, so "ibn,ina" is one flag. The setting keeps the first word
// with any blanks before it, which is "ibn" when a flag leads the line.
TEST(Settings, NodescanLine) {
  const struct {
    const char* text;
    FlagList flags;
    const char* nodescan_after;
  } cases[] = {
      {"nodescan IBN INA\n", {"ibn", "ina"}, "nodescan"},
      {"nodescan\n", {}, "nodescan"},
      {"nodescan ibn,ina\n", {"ibn,ina"}, "nodescan"},
      {" \tnodescan ibn ibn\n", {"ibn", "ibn"}, " \tnodescan"},
      {"ibn nodescan ina mynodescan\n", {"ibn", "ina"}, "ibn"},
      {"nodelist ./x\n", {}, ""},
  };
  for (const auto& c : cases) {
    const Loaded l = load(c.text);
    EXPECT_EQ(l.flags, c.flags) << c.text;
    EXPECT_EQ(l.settings.nodescan, c.nodescan_after) << c.text;
  }
}

TEST(Settings, MoreThanFiftyFlagsAreKept) {
  std::string line = "nodescan";
  FlagList expected;
  for (int i = 0; i < 60; ++i) {
    line += " f" + std::to_string(i);
    expected.push_back("f" + std::to_string(i));
  }
  // The line has 8 + 10 * 3 + 50 * 4 = 238 characters. Past 254 it would be read in pieces, and
  // the flags in a later piece would stand without their keyword.
  ASSERT_LT(line.size(), 254u);  // one piece
  EXPECT_EQ(load(line + "\n").flags, expected);
}

TEST(Settings, LongLineIsTestedInPieces) {
  // A keyword in the second 254-character piece stores that piece alone.
  const std::string padding(254, 'x');
  // The padding fills the first piece exactly. With one x fewer the "b" would fall into that piece
  // and neither would contain the whole keyword.
  const Loaded l = load(padding + "binkdout ./nodes.inc\n");
  EXPECT_EQ(l.settings.binkdout, "./nodes.inc");
  EXPECT_EQ(l.settings.nodelist, "");
}

// The message repeats the path as given, capitals included, unlike the paths read from a
// configuration.
TEST(LoadSettings, ConfigurationThatCannotBeOpened) {
  CaptureConsole capture;
  const Console console = capture.console();
  Settings settings;
  FlagList flags;
  EXPECT_EQ(load_settings("No/Such.cfg", settings, flags, console), LoadResult::cannot_open);
  // The message, then the system's reason on a line of its own.
  const std::string message = "FEHLER: Fehler beim oeffnen von No/Such.cfg\n";
  EXPECT_EQ(capture.err.substr(0, message.size()), message);
  // substr throws when its start lies beyond the end, and the failed EXPECT above does not stop
  // the test, so the start is held within the captured text.
  const std::string reason = capture.err.substr(std::min(message.size(), capture.err.size()));
  EXPECT_EQ(reason.rfind("Grund: ", 0), 0u) << reason;
  // The first line feed is also the last character, so the reason is a single line. An empty
  // reason would pass here, as both sides become npos; the prefix check above catches it.
  EXPECT_EQ(reason.find('\n'), reason.size() - 1) << reason;
#ifndef _WIN32
  // The system's wording differs between platforms, so the exact text is compared only here.
  EXPECT_EQ(reason, "Grund: No such file or directory\n");
#endif
  EXPECT_EQ(capture.out, "");
}

#ifndef _WIN32
// A directory can be opened on POSIX but not read, which gives read_error instead of cannot_open.
// The temporary directory serves because it already exists.
TEST(LoadSettings, ReadErrorIsReported) {
  CaptureConsole capture;
  const Console console = capture.console();
  Settings settings;
  FlagList flags;
  EXPECT_EQ(
      load_settings(std::filesystem::temp_directory_path().string(), settings, flags, console),
      LoadResult::read_error);
  EXPECT_EQ(capture.err, "Fehler beim Lesen\nGrund: Is a directory\n");
}
#endif

}  // namespace
