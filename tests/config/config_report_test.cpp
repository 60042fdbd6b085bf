// How Nodemill --check tells the reading of each configuration line: the
// report comes from the reading itself (read_settings shows it every
// line), so each mistake an operator makes is named where it stands.
#include "config/config_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/text_input.h"

namespace {

// The report of `text`, read as a run reads it.
std::string report_of(const std::string& text, bool ansi_code_page = false) {
  // The report and its code page flag are ready before the reading starts, because each line is
  // reported while read_settings is still running.
  ConfigReport report;
  report.ansi_code_page = ansi_code_page;
  TextReader reader = reader_over(text);
  // ADD_FAILURE marks the test as failed but does not leave the function, so the early return
  // keeps read_settings away from a null file.
  if (reader.file == nullptr) {
    ADD_FAILURE() << "no temporary file";
    return "";
  }
  Settings settings;
  FlagList flags;
  // The callback holds the report by reference and adds to it line by line; the report has to
  // outlive the read_settings call below.
  const auto watch = [&report](const ConfigLineRead& line) { report_config_line(report, line); };
  EXPECT_TRUE(read_settings(reader, settings, flags, watch));
  close_text_file(reader);
  return report.text;
}

// Each line is read on its own, so its report counts from Zeile 1. Stelle counts from 1 as well:
// in the first case ten letters, a blank, seven characters and two blanks put the ';' at 21. In
// the overlong case "binkdout ./" takes 11 of the 254 characters, so 243 of the 300 letters stay
// in the value and the rest becomes Teil 2. The UTF-16 case gives its length of 12, since a plain
// literal would end at its first zero byte.
TEST(ConfigReport, NamesWhatHappenedToEachMistakenLine) {
  const struct {
    std::string line;
    std::vector<std::string> named;  // each must stand in the line's report
  } cases[] = {
      {"binkdhosts fts5001  ; binkp host mode\n",
       {"Zeile 1: Kommentar, wegen ';' an Stelle 21\n",
        "  Achtung: binkdhosts enthaelt das Schluesselwort binkdhosts, das hier nicht gelesen "
        "wird\n"}},
      {"nodedifs on\n",
       {"Zeile 1: kein Schluesselwort\n",
        "  Achtung: nodedifs aehnelt dem Schluesselwort nodediffs, ist es aber nicht\n"}},
      {"crcchek off\n", {"  Achtung: crcchek aehnelt dem Schluesselwort crccheck"}},
      {"crccheck of\n",
       {"Zeile 1: setzt crccheck auf of\n",
        "  Achtung: ein Lauf kennt fuer crccheck nur off; of wirkt wie nicht gesetzt\n"}},
      {"itrackroutingfile ./my-nodelist-routes.txt\n",
       {"Zeile 1: setzt nodelist auf ./my-nodelist-routes.txt\n"
        "  nodelist steht im Text der Zeile, nicht als ihr erstes Wort\n",
        "Zeile 1: setzt itrackroutingfile auf ./my-nodelist-routes.txt\n"}},
      {"binkdout ./Out-Mixed.inc\n",
       {"Zeile 1: setzt binkdout auf ./out-mixed.inc\n",
        "  kleingeschrieben; in der Datei steht ./Out-Mixed.inc\n"}},
      {"binkdout C:\\Program Files\\binkd\\nodemill-nodes.inc\n",
       {"Zeile 1: setzt binkdout auf c:\\program\n",
        "  nicht gelesen: Files\\binkd\\nodemill-nodes.inc (ein Wert endet am ersten Leerzeichen "
        "oder Tab)\n"}},
      {"binkdout = c:\\binkd\\nodes.inc\n",
       {"Zeile 1: setzt binkdout auf =\n", "  nicht gelesen: c:\\binkd\\nodes.inc",
        "  Achtung: der Wert ist das Gleichheitszeichen"}},
      {"domainname @M\xC3\xBCller\n",
       {"Zeile 1: setzt domainname auf @m\xC3\xBCller\n",
        "  Achtung: der Wert enthaelt Bytes ausserhalb ASCII: 0xC3 0xBC\n"}},
      {"binkdout ./" + std::string(300, 'a') + "\n",
       {"Zeile 1: setzt binkdout auf ./" + std::string(243, 'a') + "\n",
        "  Achtung: die Zeile ist laenger als 254 Zeichen und wird als mehrere Zeilen gelesen\n",
        "Zeile 1, Teil 2: kein Schluesselwort\n"}},
      {std::string("\xFF\xFEn\0o\0d\0e\0\n\0", 12),
       {"Zeile 1: kein Schluesselwort\n", "Byte-Order-Mark von UTF-16"}},
      {"nodescan IBN nodescan2 ina\n", {"Zeile 1: setzt nodescan auf die Flags ibn ina\n"}},
      {"   \n", {"Zeile 1: leer\n"}},
  };
  for (const auto& c : cases) {
    const std::string report = report_of(c.line);
    for (const std::string& named : c.named) {
      // Finding the text anywhere is enough, so a case may leave out other lines of its report;
      // the whole report is printed when one is missing.
      EXPECT_NE(report.find(named), std::string::npos) << c.line << "\n" << report;
    }
  }
}

TEST(ConfigReport, NumbersLinesAndTellsWhichEarlierLineAValueReplaces) {
  EXPECT_EQ(report_of("; old\n"
                      "nodelist ./a/nodelist\n"
                      "nodelist ./b/nodelist\n"),
            "Zeile 1: Kommentar, wegen ';' an Stelle 1\n"
            "Zeile 2: setzt nodelist auf ./a/nodelist\n"
            "Zeile 3: setzt nodelist auf ./b/nodelist\n"
            "  ersetzt nodelist aus Zeile 2\n");
}

// The code page flag is handed in rather than taken from the system, so this runs on every
// platform. With the flag off, the domainname case above expects the warning about bytes outside
// ASCII.
TEST(ConfigReport, OnWindowsAValueOutsideAsciiIsReadInTheAnsiCodePage) {
  const std::string report = report_of("binkdout c:\\M\xC3\xBCller\\nodes.inc\n", true);
  EXPECT_NE(report.find("in der ANSI-Codepage gelesen"), std::string::npos) << report;
}

// The limit of 2 is inclusive. The swapped letters in nodeidffs count as two changes and crchek
// lacks two letters, so both are within it; nodemill differs from nodelist in three places and
// nodes lacks three letters of nodescan, so both are out.
TEST(ConfigReport, WordsWithinTwoLettersOfAKeyword) {
  const struct {
    const char* a;
    const char* b;
    bool within;
  } cases[] = {
      {"nodedifs", "nodediffs", true}, {"nodeidffs", "nodediffs", true},
      {"crccheck", "crccheck", true},  {"crchek", "crccheck", true},
      {"nodemill", "nodelist", false}, {"nodes", "nodescan", false},
      {"", "binkdout", false},         {"binkdoutxx", "binkdout", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(within_letters(c.a, c.b, 2), c.within) << c.a << " " << c.b;
  }
}

}  // namespace
