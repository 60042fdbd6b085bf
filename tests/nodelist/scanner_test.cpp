/*
 * Checks a nodelist scanner at three levels: how single lines move the current zone, net and node,
 * which lines of a whole text are handed on and counted, and how a file on disk is announced, read
 * and held against the check value in its header. The address carries over from line to line, so
 * an entry's expected address depends on the lines before it. Whole-text tests put their text
 * behind a reader and record what reaches a sink; file tests write into a temporary directory and
 * capture the console too. Tables fix the rules, and random texts are compared with a second,
 * plain scan.
 */
#include "nodelist/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/capture_console.h"
#include "support/collecting_sink.h"
#include "support/plain_nodelist_check.h"
#include "support/plain_scan.h"
#include "support/temp_dir.h"
#include "support/text_input.h"

namespace {

using test_support::TempDir;
using test_support::write_file;

// --- Address tracking, line by line ------------------------------------

// The address after the given lines, from the start.
NodeAddress address_after(const std::vector<std::string>& lines) {
  // A default address reads 0:0/0. The same object goes through the whole loop, so each line
  // builds on the ones before it: "Zone,2" gives 2:2/0, "Host,999" then 2:999/0, and ",5" then
  // 2:999/5.
  NodeAddress address;
  for (const std::string& line : lines) {
    track_address(line, address);
  }
  return address;
}

// The rows fix which parts a keyword touches. Zone puts its number into both zone and net and sets
// the node to 0; Region and Host set the net and put the node to 0; Hub, Pvt and an ordinary line
// change the node alone. Down and Hold give node 65555 whatever number follows, so "Down,77" does
// not yield 77.
TEST(TrackAddress, StructureKeywordsAndNodeNumbers) {
  const struct {
    const char* line;
    const char* zone;
    const char* net;
    const char* node;
  } cases[] = {
      // Starting from 2:999/5 each time.
      {"Zone,3,Europe,Town,Op,-Unpublished-,300\n", "3", "3", "0"},
      {"Region,24,Germany,Town,Op,-Unpublished-,300\n", "2", "24", "0"},
      {"Host,100,Net_100,Town,Op,-Unpublished-,300\n", "2", "100", "0"},
      {"Hub,7,Hub_7,Town,Op,-Unpublished-,300\n", "2", "999", "7"},
      {"Pvt,8,Private,Town,Op,-Unpublished-,300\n", "2", "999", "8"},
      {"Down,77,Gone,Town,Op,-Unpublished-,300\n", "2", "999", "65555"},
      {"Hold,78,Away,Town,Op,-Unpublished-,300\n", "2", "999", "65555"},
      {",123,Some_BBS,Town,Op,-Unpublished-,300\n", "2", "999", "123"},
      // Keywords in any letter case; an ordinary first field is lowercased.
      {"ZONE,4,Europe\n", "4", "4", "0"},
      {"host,101,Net\n", "2", "101", "0"},
      {",12A,Some_BBS\n", "2", "999", "12a"},
      // Empty fields vanish: the first field is the node number.
      {",,124,Some_BBS\n", "2", "999", "124"},
      // A keyword without a number leaves the address as it was ...
      {"Zone\n", "2", "999", "5"},
      {"Region\n", "2", "999", "5"},
      {"Host,,,\n", "2", "999", "5"},
      {"Hub\n", "2", "999", "5"},
      {"Pvt,\n", "2", "999", "5"},
      // ... but Down and Hold need none.
      {"Down\n", "2", "999", "65555"},
      {"Hold,\n", "2", "999", "65555"},
      // The line feed ends the last field and never becomes part of it.
      {"Host,998\n", "2", "998", "0"},
      {"Host,998", "2", "998", "0"},
      {"Zone,1\n", "1", "1", "0"},
      {"Hub,100\n", "2", "999", "100"},
      {",125\n", "2", "999", "125"},
      // A line with no field at all leaves the address as it was.
      {"\n", "2", "999", "5"},
      {",,,\n", "2", "999", "5"},
  };
  for (const auto& c : cases) {
    // A fresh address for each row, so no row depends on the one before. Its node is 5 and not 0,
    // which lets a row tell a node left alone from one that was set to 0.
    NodeAddress address = address_after({"Zone,2\n", "Host,999\n", ",5\n"});
    const std::string line = c.line;
    track_address(line, address);
    EXPECT_EQ(address_text(address), std::string(c.zone) + ":" + c.net + "/" + c.node) << c.line;
    // Lowercasing may happen in the address only. The line must stay byte for byte as it was, as
    // the scan tests expect entries in their original letter case.
    EXPECT_EQ(line, c.line);
  }
}

// Where the first field lies against the first sixteen bytes of the line,
// which are looked at together when the line has that many.
TEST(TrackAddress, FirstFieldsInAndBeyondTheFirstChunk) {
  // These 31 bytes take even a short first field past sixteen, so the rows that use them fill the
  // first chunk. Rows with an ending of their own test the shorter and the exact lengths.
  const std::string tail = ",Sys,Town,Op,-Unpublished-,300\n";
  // Some byte values sit at the edges of the letter ranges: @ and [ are the neighbours of A and Z,
  // the backquote and { those of a and z. 0xC1 and 0xDA are A and Z with the top bit set, so a
  // comparison that loses that bit would take them for letters and change them.
  const struct {
    std::string line;
    // In the rows with x before Host this is 2:100/0: a keyword counts inside a longer first field
    // too, and the field then does not become the node number.
    const char* address;
  } cases[] = {
      {",123" + tail, "2:999/123"},
      {",,,,,,,,,,,,,,,123" + tail, "2:999/123"},              // the field begins in the last place
      {",,,,,,,,,,,,,,,,123" + tail, "2:999/123"},             // ... after the chunk
      {",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,7\n", "2:999/7"},  // commas only in the chunk
      {"123456789012345,Sys\n", "2:999/123456789012345"},      // ends in the last place
      {"1234567890123456,Sys\n", "2:999/1234567890123456"},    // ends after the chunk
      {"12345678901234567890" + tail, "2:999/12345678901234567890"},
      {"123456789012345A,Sys\n", "2:999/123456789012345a"},    // a letter in the last place
      {"12Z" + tail, "2:999/12z"},                             // the last letter
      {"1234567890123456A,Sys\n", "2:999/1234567890123456a"},  // ... just after the chunk
      {"\xC1\xDA\x80"
       "123456789012,Sys\n",
       "2:999/\xC1\xDA\x80"
       "123456789012"},                                      // no letters
      {"@[`{123456789012,Sys\n", "2:999/@[`{123456789012"},  // beside A to Z and a to z
      {"xxxxxxxxxxxxxxHost,100,Net\n", "2:100/0"},           // the keyword ends in the chunk
      {"xxxxxxxxxxxxxxxxHost,100,Net\n", "2:100/0"},         // ... after it
      {"Hub,12345678901234567890,Hub_BBS\n", "2:999/12345678901234567890"},
      {"123456789012345\n", "2:999/123456789012345"},  // sixteen bytes with the line feed
      {"12345678901234\n", "2:999/12345678901234"},    // fifteen
      {",,,,,,,,,,,,,,,\n", "2:999/5"},                // no field at all
  };
  for (const auto& c : cases) {
    NodeAddress address = address_after({"Zone,2\n", "Host,999\n", ",5\n"});
    track_address(c.line, address);
    EXPECT_EQ(address_text(address), c.address) << c.line;
  }
}

// Lines in memory of their own size, so that a look at a byte past the end
// is caught where the build checks memory accesses.
TEST(TrackAddress, LooksAtNoBytePastTheLine) {
  // Lengths 0 to 40 cover the empty line, lines below one chunk of sixteen bytes, exactly one
  // (16), exactly two (32) and a remainder after two. No line feed closes these lines, so the size
  // of the view is the only thing that marks their end.
  for (std::size_t size = 0; size <= 40; ++size) {
    for (const char fill : {',', '7', 'z'}) {
      // A std::string keeps a terminating NUL and perhaps spare room behind its text, where a read
      // past the end could go unnoticed. This array has exactly `size` bytes; for size 0, new
      // still gives a non-null pointer, which must not be read through.
      const std::unique_ptr<char[]> bytes(new char[size]);
      std::fill(bytes.get(), bytes.get() + size, fill);
      NodeAddress address;
      track_address(std::string_view(bytes.get(), size), address);
      // Commas alone and the empty line hold no field and leave the node at its starting 0.
      // Otherwise the whole run is the node number, for example 0:0/777 for three sevens.
      const std::string expected = fill == ',' || size == 0 ? "0" : std::string(size, fill);
      EXPECT_EQ(address_text(address), "0:0/" + expected) << size << " bytes of " << fill;
    }
  }
}

TEST(TrackAddress, LongNumbersAreKeptWhole) {
  // 200 digits are beyond every built-in integer type, so the parts of an address have to be kept
  // as text of open length. Zone writes its number into the net as well, and both copies must be
  // whole.
  const std::string number(200, '7');
  const NodeAddress address = address_after({"Zone," + number + ",Big\n"});
  EXPECT_EQ(address_text(address), number + ":" + number + "/0");
}

// --- Whole nodelists --------------------------------------------------------

using test_support::EntryCollector;
using test_support::KeptEntry;
using Entries = std::vector<KeptEntry>;

// What one scan of a text gave. `complete` starts as false, so a scan that never ran cannot pass
// for one that reached the end.
struct ScanOutcome {
  bool complete = false;
  Entries entries;
  ScanCounts counts;
};

// Runs scan_lines over a text through a reader, as the real scan does with a file, and returns the
// result, the entries and the counts together so that a test can compare them after the reader is
// closed.
ScanOutcome scan_text(const std::string& nodelist, const std::string& default_zone,
                      const FlagList& flags) {
  ScanOutcome outcome;
  TextReader reader = reader_over(nodelist);
  if (reader.file == nullptr) {
    // ADD_FAILURE records the failure and carries on. The fatal ASSERT macros return without a
    // value, so they do not compile in a function that has to return one.
    ADD_FAILURE() << "no temporary file";
    return outcome;
  }
  EntryCollector collector;
  outcome.complete = scan_lines(reader, default_zone, flags, collector.sink(), outcome.counts);
  // Closing the reader is the caller's part, here and in the tests below that make a reader of
  // their own.
  close_text_file(reader);
  outcome.entries = collector.entries;
  return outcome;
}

// `head` + filler + `tail`, exactly 254 characters long.
std::string line_of_254(const std::string& head, const std::string& tail) {
  // Head and tail together must not exceed 254 characters, or the unsigned subtraction wraps round
  // to a huge length. With ",7,Long_System," (15) and ",IBN" (4) the filler is 235 characters.
  return head + std::string(254 - head.size() - tail.size(), 'x') + tail;
}

TEST(ScanLines, EntriesAndCounts) {
  // A flag is matched against the start of a field, in any letter case of the nodelist. So "ibn"
  // finds IBN, ibn, IBN:bbs.host.example and IBNX, but not xIBN.
  const FlagList ibn_ina = {"ibn", "ina"};
  const struct {
    const char* what;
    std::string default_zone;
    FlagList flags;
    std::string nodelist;
    // The expected entries in the order of the text. Their lines keep the line feed but no
    // carriage return; a piece of exactly 254 characters has no line feed, because that arrives
    // separately.
    Entries entries;
    // Counts the lines as the scanner receives them, without comment lines but with empty ones and
    // pieces. In the row with exactly 254 characters these are the Host line, the long piece, its
    // lone line feed and the line of node 8, so 4.
    int total;
  } cases[] = {
      {"a small nodelist under a default zone",
       "2",
       ibn_ina,
       ";A Nodelist for Friday, February 14, 2025 -- Day number 045\n"
       ";S This comment line is not counted\n"
       "Host,999,Net_999,Town,Host_Op,-Unpublished-,300,CM\n"
       ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n"
       ",124,Plain_BBS,Town,John_Doe,-Unpublished-,300,CM\n"
       "Hub,100,Hub_BBS,Town,Hub_Op,-Unpublished-,300,CM,INA:hub.example,IBN\n"
       ",125,Near_Miss,Town,Op,-Unpublished-,300,CM,xIBN\n"
       "Down,77,Gone_BBS,Town,Op,-Unpublished-,300,IBN\n"
       ",78,Back_BBS,Town,Op,-Unpublished-,300,IBNX\n"
       "Hold,79,Away_BBS,Town,Op,-Unpublished-,300,ibn\n"
       "Pvt,5,Private,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:999/123", ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n"},
        {"2:999/100", "Hub,100,Hub_BBS,Town,Hub_Op,-Unpublished-,300,CM,INA:hub.example,IBN\n"},
        {"2:999/65555", "Down,77,Gone_BBS,Town,Op,-Unpublished-,300,IBN\n"},
        {"2:999/78", ",78,Back_BBS,Town,Op,-Unpublished-,300,IBNX\n"},
        {"2:999/65555", "Hold,79,Away_BBS,Town,Op,-Unpublished-,300,ibn\n"},
        {"2:999/5", "Pvt,5,Private,Town,Op,-Unpublished-,300,IBN\n"}},
       9},
      {"without a default zone the zone is 0 until the first Zone line",
       "",
       ibn_ina,
       "Host,999,Net_999\n"
       ",1,Sys,Town,Op,-Unpublished-,300,IBN\n"
       "Zone,1,North_America,Town,Op,-Unpublished-,300,IBN\n"
       ",2,Sys,Town,Op,-Unpublished-,300,IBN\n"
       "Region,10,West,Town,Op,-Unpublished-,300,IBN\n"
       ",3,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {{"0:999/1", ",1,Sys,Town,Op,-Unpublished-,300,IBN\n"},
        {"1:1/0", "Zone,1,North_America,Town,Op,-Unpublished-,300,IBN\n"},
        {"1:1/2", ",2,Sys,Town,Op,-Unpublished-,300,IBN\n"},
        {"1:10/0", "Region,10,West,Town,Op,-Unpublished-,300,IBN\n"},
        {"1:10/3", ",3,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       6},
      {"a Zone line replaces the default zone",
       "2",
       ibn_ina,
       "Zone,3,Asia,Town,Op,-Unpublished-,300\n"
       ",4,Sys,Town,Op,-Unpublished-,300,INA:h.example\n",
       {{"3:3/4", ",4,Sys,Town,Op,-Unpublished-,300,INA:h.example\n"}},
       2},
      {"a semicolon or percent sign anywhere makes a comment line",
       "2",
       ibn_ina,
       "Host,999,Net\n"
       ",1,Sys;tem,Town,Op,-Unpublished-,300,IBN\n"
       ",2,100%_BBS,Town,Op,-Unpublished-,300,IBN\n"
       ",3,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:999/3", ",3,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       2},
      {"a short Host line puts no line feed into the net",
       "2",
       ibn_ina,
       "Host,999\n"
       ",1,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:999/1", ",1,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       2},
      {"blanks in number fields stay in the address, as commas alone separate its fields",
       "2",
       ibn_ina,
       "Host,9 99,Net\n"
       ", 123,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:9 99/ 123", ", 123,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       2},
      {"a keyword line without a number keeps the address; Down still marks",
       "2",
       ibn_ina,
       "Host,999,Net\n"
       "Hub,100,Hub_BBS,Town,Op,-Unpublished-,300,IBN\n"
       "Hub\n"
       "Host\n"
       "Region\n"
       "Zone\n"
       "Down,,Gone,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:999/100", "Hub,100,Hub_BBS,Town,Op,-Unpublished-,300,IBN\n"},
        // The empty number field vanishes: "Gone" takes its place, and
        // Down does not read it.
        {"2:999/65555", "Down,,Gone,Town,Op,-Unpublished-,300,IBN\n"}},
       7},
      {"an empty line is counted and never flagged",
       "2",
       ibn_ina,
       "Host,999,Net\n"
       "\n"
       ",1,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:999/1", ",1,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       3},
      {"an empty flag list flags nothing but counts every line",
       "2",
       {},
       "Host,999,Net,Town,Op,-Unpublished-,300,IBN\n"
       ";comment\n"
       ",1,Sys,Town,Op,-Unpublished-,300,IBN\n"
       ",2,Sys,Town,Op,-Unpublished-,300,INA\n",
       {},
       3},
      {"flags of other first letters, and the first of several that matches",
       "2",
       {"cm", "ibn", "v34"},
       "Host,999,Net\n"
       ",1,Sys,Town,Op,-Unpublished-,300,V34,XA\n"
       ",2,Sys,Town,Op,-Unpublished-,300,XA\n"
       ",3,Sys,Town,Op,-Unpublished-,300,cM,IBN\n",
       {{"2:999/1", ",1,Sys,Town,Op,-Unpublished-,300,V34,XA\n"},
        {"2:999/3", ",3,Sys,Town,Op,-Unpublished-,300,cM,IBN\n"}},
       4},
      {"a long line arrives in 254-character pieces, each a line of its own",
       "2",
       ibn_ina,
       "Host,999,Net\n" + line_of_254(",7,Long_System,", ",,") + "TAIL,IBN:long.example\n",
       // The second piece's first field is its node number, lowercased.
       {{"2:999/tail", "TAIL,IBN:long.example\n"}},
       3},
      {"a line of exactly 254 characters: its line feed comes as a line of its own",
       "2",
       ibn_ina,
       "Host,999,Net\n" + line_of_254(",7,Long_System,", ",IBN") + "\n" +
           ",8,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {{"2:999/7", line_of_254(",7,Long_System,", ",IBN")},
        {"2:999/8", ",8,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       4},
      {"carriage returns are dropped, a closing 0x1A ends the file",
       "2",
       ibn_ina,
       "Host,999,Net\r\n"
       ",1,Sys,Town,Op,-Unpublished-,300,IBN\r\n"
       "\x1A",
       {{"2:999/1", ",1,Sys,Town,Op,-Unpublished-,300,IBN\n"}},
       2},
      {"nothing after a 0x1A at the start of a line is read",
       "2",
       ibn_ina,
       "Host,999,Net\n"
       "\x1A,1,Sys,Town,Op,-Unpublished-,300,IBN\n",
       {},
       1},
      {"a 0x1A inside a line ends that line; the rest is the next line",
       "2",
       ibn_ina,
       "Host,999,Net\n"
       ",1,Sys\x1A,IBN:h.example\n",
       {{"2:999/ibn:h.example", ",IBN:h.example\n"}},
       3},
  };
  for (const auto& c : cases) {
    const ScanOutcome outcome = scan_text(c.nodelist, c.default_zone, c.flags);
    // This holds for the rows with a 0x1A as well: the mark counts as an end of file and not as a
    // read error.
    EXPECT_TRUE(outcome.complete) << c.what;
    EXPECT_EQ(outcome.entries, c.entries) << c.what;
    EXPECT_EQ(outcome.counts.total_entries, c.total) << c.what;
    // The scanner keeps this count itself, apart from its calls to the sink, so the two are
    // compared here.
    EXPECT_EQ(outcome.counts.flagged_entries, static_cast<int>(c.entries.size())) << c.what;
  }
}

TEST(ScanLines, KeepsEveryFlaggedLineOfALargeNodelist) {
  // Neither of these two lines has the flag. They add 2 to the total and nothing to the entries,
  // which makes 12002 lines and 12000 entries.
  std::string nodelist = "Zone,2,Europe\nHost,999,Net\n";
  const int nodes = 12000;
  for (int node = 1; node <= nodes; ++node) {
    nodelist += "," + std::to_string(node) + ",Sys,Town,Op,-Unpublished-,300,IBN\n";
  }
  const ScanOutcome outcome = scan_text(nodelist, "", {"ibn"});
  // Fatal on purpose: back() on an empty vector is undefined behaviour, so the test must stop here
  // if nothing was handed on.
  ASSERT_EQ(outcome.entries.size(), static_cast<std::size_t>(nodes));
  // Shows the address after 12000 further lines: only the node has moved, while zone and net still
  // come from the first two lines.
  EXPECT_EQ(outcome.entries.back(),
            (KeptEntry{"2:999/12000", ",12000,Sys,Town,Op,-Unpublished-,300,IBN\n"}));
  EXPECT_EQ(outcome.counts.flagged_entries, nodes);
  EXPECT_EQ(outcome.counts.total_entries, nodes + 2);
}

TEST(ScanLines, ALongDefaultZoneIsKeptWhole) {
  // The only line is a Host line, which sets net and node but not the zone, so all 150 digits must
  // come out in front of ":999/0".
  const std::string zone(150, '2');
  const ScanOutcome outcome =
      scan_text("Host,999,Net,Town,Op,-Unpublished-,300,IBN\n", zone, {"ibn"});
  ASSERT_EQ(outcome.entries.size(), 1u);
  EXPECT_EQ(outcome.entries[0],
            (KeptEntry{zone + ":999/0", "Host,999,Net,Town,Op,-Unpublished-,300,IBN\n"}));
}

// Random nodelists: structure keywords in any letter case and inside other
// words, numbers with blanks and letters, empty fields, long first fields,
// comment marks, flags with and without values, lines longer than a
// piece, every line end, NUL and now and then a 0x1A inside a line.
std::string random_nodelist(std::mt19937& random, std::size_t lines) {
  // Repeated strings serve as weights: the empty keyword, which makes an ordinary node line, comes
  // up in 5 of 27 draws. Entries made of commas or of more than sixteen characters push the first
  // field, or its end, beyond the first chunk.
  const std::vector<std::string> keywords = {"",
                                             "",
                                             "",
                                             "",
                                             "",
                                             "Zone",
                                             "Region",
                                             "Host",
                                             "Hub",
                                             "Pvt",
                                             "Down",
                                             "Hold",
                                             "zONE",
                                             "HOST",
                                             "hub",
                                             "pVT",
                                             "DOWN",
                                             "xHostx",
                                             "Hubzone",
                                             "12a",
                                             "AB",
                                             "holdingzone",
                                             ",,",
                                             ",,,,,,,,,,,,,,,,,",
                                             "1234567890123456789",
                                             "123456789012345Z",
                                             "\xC9\xFF"};
  const std::vector<std::string> numbers = {
      "1", "999", "24", " 12", "1 2", "", "12a", "0", "65535", "123456789012345678", "A"};
  const std::vector<std::string> flags = {"IBN",
                                          "INA",
                                          "ITN",
                                          "ibn",
                                          "Ina",
                                          "CM",
                                          "MO",
                                          "XA",
                                          "V34",
                                          "IFC",
                                          "IBN:host.example",
                                          "INA:10.0.0.1",
                                          "IBNX",
                                          "xIBN",
                                          "I",
                                          ""};
  // The empty end and, since carriage returns are dropped, the lone \r let a line run on into the
  // next one. The entry with the NUL needs the constructor that takes a length, because a plain
  // literal would be read as ending before its first byte.
  const std::vector<std::string> ends = {"\r\n", "\r\n", "\r\n", "\n",
                                         "\n",   "",     "\r",   std::string("\0\n", 2)};
  std::string text;
  for (std::size_t k = 0; k < lines; ++k) {
    std::string line =
        keywords[random() % keywords.size()] + "," + numbers[random() % numbers.size()];
    for (int field = 0; field < 5; ++field) {
      line += "," + std::string(random() % 12, static_cast<char>('a' + random() % 26));
    }
    // None to seven flags: some lines have nothing to match, and others have several matches but
    // may still be handed on only once.
    for (std::size_t flag = random() % 8; flag > 0; --flag) {
      line += "," + flags[random() % flags.size()];
    }
    if (random() % 40 == 0) {
      // The line holds at least its commas by now, so the remainder is never taken by zero. The
      // mark can land anywhere, even in front of the first field.
      line.insert(random() % line.size(), random() % 2 == 0 ? ";" : "%");
    }
    if (random() % 50 == 0) {
      // 200 to 499 filler characters take many of these lines past 254, so the flag at the end
      // often falls into a later piece, whose address comes from that piece's own first field.
      line += "," + std::string(200 + random() % 300, 'y') + ",IBN";
    }
    if (random() % 300 == 0) {
      // The position is at least 1, so the mark does not open the generated line. A 0x1A at the
      // start of a line ends the reading, and the rest of the text would go untested.
      line.insert(1 + random() % line.size(),
                  "\x1a"
                  "y");
    }
    text += line + ends[random() % ends.size()];
  }
  return text;
}

// The scan against the scan read literally, on random nodelists, with
// several flag lists and default zones.
TEST(ScanLines, AgreesWithThePlainScanOnRandomNodelists) {
  // The lists reach from no flag at all to four, and "i" alone is a start that IBN, INA, ITN and
  // IFC share, so many more lines match.
  const FlagList flag_lists[] = {
      {"ibn", "ina"}, {"ibn", "ina", "itn", "cm"}, {"i"}, {"", "ibn"}, {}};
  // A fixed seed makes every run use the same sequence, so the round named in a failure message
  // can be reached again.
  std::mt19937 random(3);
  for (int round = 0; round < 60; ++round) {
    const std::string nodelist = random_nodelist(random, 1 + random() % 400);
    // Lists change every 5 rounds and default zones every 3. As 5 and 3 share no factor, each list
    // meets both kinds of zone within 15 rounds, and the 60 rounds go through that four times.
    const FlagList& flags = flag_lists[round % 5];
    const std::string default_zone = round % 3 == 0 ? "" : "2";
    const test_support::PlainScan expected =
        test_support::plain_scan(nodelist, default_zone, flags);
    const ScanOutcome outcome = scan_text(nodelist, default_zone, flags);
    // Fatal, so the first round that differs ends the test and later rounds do not bury it under
    // more output.
    ASSERT_EQ(outcome.entries, expected.entries) << "round " << round;
    EXPECT_EQ(outcome.counts.total_entries, expected.total_entries) << "round " << round;
    EXPECT_EQ(outcome.counts.flagged_entries, static_cast<int>(expected.entries.size()));
    EXPECT_TRUE(outcome.complete);
  }
}

#ifdef __GLIBC__
// A read error part-way: the entries before it are handed on, in order,
// the scan tells of the error, and the counts are those of the lines read.
TEST(ScanLines, AReadErrorPartWayKeepsTheEntriesBeforeIt) {
  std::mt19937 random(4);
  for (int round = 0; round < 40; ++round) {
    const std::string nodelist = random_nodelist(random, 1 + random() % 200);
    // Runs from 0, where not a single byte is delivered, up to the full size, where the whole text
    // comes before the failure.
    const std::size_t fail_at = random() % (nodelist.size() + 1);
    // The plain scan is given the same offset, so both must also agree on what becomes of a line
    // that the error cuts in two.
    const test_support::PlainScan expected =
        test_support::plain_scan(nodelist, "2", {"ibn", "ina"}, fail_at);
    TextReader reader = failing_reader_over(nodelist, fail_at);
    ASSERT_NE(reader.file, nullptr);
    EntryCollector collector;
    ScanCounts counts;
    const bool complete = scan_lines(reader, "2", {"ibn", "ina"}, collector.sink(), counts);
    close_text_file(reader);
    ASSERT_EQ(collector.entries, expected.entries) << "failing at " << fail_at;
    EXPECT_EQ(counts.total_entries, expected.total_entries);
    // Whether the error is met at all is left to the plain scan and not assumed, since a 0x1A at
    // the start of a line can end the reading before the offset is reached.
    EXPECT_EQ(complete, !expected.read_error);
  }
}
#endif

// The sink first learns that the nodelist is open, once, before any entry.
TEST(ScanLines, TheSinkLearnsOfTheOpeningFirst) {
  const std::string nodelist = "Host,999,Net\n,1,Sys,Town,Op,-Unpublished-,300,IBN\n";
  TextReader reader = reader_over(nodelist);
  ASSERT_NE(reader.file, nullptr);
  // Both callbacks write into this one vector, so it records their order as well as their number.
  std::vector<std::string> calls;
  const auto opened = [&calls]() { calls.push_back("opened"); };
  const auto keep = [&calls](const FlaggedEntry& entry) {
    // Makes a string of the test's own at once, so the comparison after the scan does not depend
    // on how long the entry's text lives.
    calls.push_back(std::string(entry.address));
  };
  const EntrySink sink{opened, keep};
  ScanCounts counts;
  EXPECT_TRUE(scan_lines(reader, "2", {"ibn"}, sink, counts));
  close_text_file(reader);
  // The Host line lacks the flag and causes no call. A second "opened", or one that came after the
  // address, would make the vectors differ.
  EXPECT_EQ(calls, (std::vector<std::string>{"opened", "2:999/1"}));
}

// --- scan_nodelist: opening, reading and its messages -------------------

TEST(ScanNodelist, AnnouncesTheFileAndScansItUnderTheDefaultZone) {
  TempDir temp;
  const std::string path = temp.file("nodelist.045");
  // The CRC-16/XMODEM of the two lines after the header.
  write_file(path,
             ";A nodelist : 48805\r\n"
             "Host,999,Net\r\n"
             ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\n"
             "\x1A");
  EntryCollector collector;
  ScanCounts counts;
  CaptureConsole capture;
  EXPECT_EQ(scan_nodelist(path, "2", {"ibn"}, ValueCheck::on, collector.sink(), counts,
                          capture.console()),
            ScanResult::complete);
  // The announcement goes to the normal output, and a scan that succeeds leaves the error output
  // empty.
  EXPECT_EQ(capture.out, "Bearbeite " + path + "\n");
  EXPECT_EQ(capture.err, "");
  EXPECT_EQ(collector.entries,
            (Entries{{"2:999/123",
                      ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n"}}));
  // The header starts with a semicolon, so it is a comment line and is not counted; the two lines
  // behind it are.
  EXPECT_EQ(counts.total_entries, 2);
  EXPECT_EQ(counts.flagged_entries, 1);
}

TEST(ScanNodelist, AFileThatCannotBeOpened) {
  TempDir temp;
  const std::string path = temp.file("net2.045");
  // A neighbour with the same extension and a flagged line. The entries must stay empty all the
  // same, which shows that the scan keeps to the path it was given.
  write_file(temp.file("nodelist.045"), ",1,Sys,Town,Op,-Unpublished-,300,IBN\n");
  EntryCollector collector;
  ScanCounts counts;
  CaptureConsole capture;
  EXPECT_EQ(
      scan_nodelist(path, "", {"ibn"}, ValueCheck::on, collector.sink(), counts, capture.console()),
      ScanResult::cannot_open);
  // The announcement is there although the opening failed, so the user can see which file was
  // meant.
  EXPECT_EQ(capture.out, "Bearbeite " + path + "\n");
  // The message, then the system's reason on a line of its own.
  const std::string message = "FEHLER: Fehler beim Oeffnen von " + path + "\n";
  EXPECT_EQ(capture.err.substr(0, message.size()), message);
  // substr shortens a length that is too large but throws when the start lies beyond the end. The
  // minimum keeps a message that came out too short an ordinary test failure instead of an
  // exception.
  const std::string reason = capture.err.substr(std::min(message.size(), capture.err.size()));
  // rfind with position 0 can only match at the very start, so this asks whether the reason begins
  // with the word.
  EXPECT_EQ(reason.rfind("Grund: ", 0), 0u) << reason;
  EXPECT_GT(reason.size(), std::string("Grund: \n").size()) << reason;
  // The only line feed must be the last character. An empty reason would satisfy this line, as
  // npos equals 0 - 1 in an unsigned size, so the length test before it is needed.
  EXPECT_EQ(reason.find('\n'), reason.size() - 1) << reason;
  EXPECT_TRUE(collector.entries.empty());
  EXPECT_EQ(counts.total_entries, 0);
  EXPECT_EQ(counts.flagged_entries, 0);
}

#ifndef _WIN32
// On POSIX a directory opens for reading, and the first read fails.
TEST(ScanNodelist, AReadErrorIsReported) {
  TempDir temp;
  const std::string path = temp.file("nodelist.045");
  std::filesystem::create_directory(path);
  EntryCollector collector;
  ScanCounts counts;
  CaptureConsole capture;
  // The check is on and no header was read, yet the result is read_error: a failed read takes
  // precedence over a missing check value.
  EXPECT_EQ(
      scan_nodelist(path, "", {"ibn"}, ValueCheck::on, collector.sink(), counts, capture.console()),
      ScanResult::read_error);
  EXPECT_EQ(capture.out, "Bearbeite " + path + "\n");
  EXPECT_EQ(capture.err, "fehler beim Lesen\nGrund: Is a directory\n");
  EXPECT_TRUE(collector.entries.empty());
  EXPECT_EQ(counts.total_entries, 0);
}
#endif

// --- scan_nodelist: the check value --------------------------------------

// A nodelist whose header carries the check value of `body`.
std::string with_header(const std::string& body) {
  // The header here is only a placeholder that gives the check its first line. The value depends
  // on the body alone, which is why it can be put under a different header afterwards.
  const std::uint16_t value = test_support::plain_nodelist_check(";A x : 0\r\n" + body).computed;
  return ";A FidoNet Nodelist for Friday, May 2, 2014 -- Day number 122 : " +
         std::to_string(value) + "\r\n" + body;
}

// Nodelist lines, CR LF, of about `size` bytes, about a third flagged.
std::string nodelist_body(std::size_t size) {
  std::string body = "Zone,2,Europe,Town,Op,-Unpublished-,300,CM\r\nHost,999,Net\r\n";
  // Adds whole lines until the size is reached, so the body ends with a complete line and exceeds
  // `size` by less than one line. The flag first appears at node 3, about 190 bytes in, so even
  // the 500-byte bodies hold flagged lines.
  for (int node = 1; body.size() < size; ++node) {
    body += "," + std::to_string(node) + ",Sys_" + std::to_string(node) +
            ",Town,Op,-Unpublished-,300,CM" + (node % 3 == 0 ? ",IBN:h.example" : "") + "\r\n";
  }
  return body;
}

struct CheckedScan {
  ScanResult result;
  std::string err;
  ScanCounts counts;
  std::size_t entries = 0;
};

// Writes the content to the path and scans it under zone 2 for the flag "ibn". The file is
// replaced on each call, so the rows of a table can share one path.
CheckedScan scan_file(const std::string& path, const std::string& content, ValueCheck check) {
  write_file(path, content);
  test_support::EntryCollector collector;
  CheckedScan scan{};
  CaptureConsole capture;
  scan.result =
      scan_nodelist(path, "2", {"ibn"}, check, collector.sink(), scan.counts, capture.console());
  scan.err = capture.err;
  // Only the number of entries is kept, as these tests ask whether entries were handed on and not
  // what they say.
  scan.entries = collector.entries.size();
  return scan;
}

// A list is refused only when it was read to its end and its body does
// not give its header's value; its entries have been handed on all the
// same, so the caller decides what becomes of them.
TEST(ScanNodelist, RefusesAListWhoseCheckValueIsWrong) {
  TempDir temp;
  const std::string path = temp.file("nodelist.122");
  const std::string body = nodelist_body(2000);
  const std::string whole = with_header(body) + "\x1a";
  std::string one_byte_changed = whole;
  // Flips a single bit in the middle, which lies well inside the body. A CRC detects every
  // single-bit change, so the result does not hinge on which character is hit.
  one_byte_changed[whole.size() / 2] ^= 0x01;
  std::string lf_list = with_header(body);  // header and body with LF line ends
  // Removes the carriage return of each pair and leaves the line feed. The header still carries
  // the value worked out for CR LF, so the row built from this shows that the value does not
  // depend on the kind of line end.
  for (std::size_t at = lf_list.find("\r\n"); at != std::string::npos; at = lf_list.find("\r\n")) {
    lf_list.erase(at, 1);
  }
  constexpr ScanResult complete = ScanResult::complete;
  constexpr ScanResult wrong = ScanResult::check_value_wrong;
  constexpr ScanResult missing = ScanResult::check_value_missing;
  const struct {
    const char* what;
    std::string content;
    ValueCheck check;
    ScanResult result;
  } cases[] = {
      {"a whole list with its end-of-file mark", whole, ValueCheck::on, complete},
      {"a whole list without the mark", with_header(body), ValueCheck::on, complete},
      {"a list with line feeds alone", lf_list, ValueCheck::on, complete},
      {"what follows the end-of-file mark does not count", whole + "Zone,3\r\n", ValueCheck::on,
       complete},
      {"a list without a header", body, ValueCheck::on, missing},
      {"a list cut short in the middle of a line", whole.substr(0, whole.size() - 30),
       ValueCheck::on, wrong},
      {"a list with one byte changed", one_byte_changed, ValueCheck::on, wrong},
      {"a list with a line added", with_header(body) + ",9999,X,Y,Z,-U-,300,IBN\r\n",
       ValueCheck::on, wrong},
      {"the check off", one_byte_changed, ValueCheck::off, complete},
      {"the check off, a list without a header", body, ValueCheck::off, complete},
  };
  for (const auto& c : cases) {
    const CheckedScan scan = scan_file(path, c.content, c.check);
    EXPECT_EQ(scan.result, c.result) << c.what;
    // The error output must be empty exactly when the result is complete, so a refusal without a
    // message fails here, and so does a message without a refusal.
    EXPECT_EQ(scan.err.empty(), c.result == complete) << c.what << ": " << scan.err;
    EXPECT_GT(scan.entries, 0u) << c.what;
  }
}

// A list without a check value is refused while the check is on, with
// the reason that tells an empty or cut transfer from a foreign file; the
// check off, it is scanned as any other.
TEST(ScanNodelist, RefusesAListWithoutACheckValueAndSaysWhy) {
  TempDir temp;
  const std::string path = temp.file("nodelist.122");
  // The cut rows are taken from this list: its first 20 bytes end inside the header text, and a
  // cut three characters after the start of " : " leaves the colon and blank but no digit of the
  // value.
  const std::string whole = with_header(nodelist_body(500)) + "\x1a";
  const struct {
    const char* what;
    std::string content;
    const char* reason;
  } cases[] = {
      {"an empty file", "", "die Datei ist leer"},
      {"an end-of-file mark alone", "\x1a", "die Datei ist leer"},
      {"cut inside its first line", whole.substr(0, 20),
       "die Datei endet in Zeile 1, vor der Pruefsumme (abgeschnitten)"},
      {"cut after the colon of its first line", whole.substr(0, whole.find(" : ") + 3),
       "die Datei endet in Zeile 1, vor der Pruefsumme (abgeschnitten)"},
      {"a first line of nodes", nodelist_body(500),
       "Zeile 1 ist keine Kopfzeile einer Nodeliste (sie beginnt nicht mit \";A\")"},
      {"an empty first line", "\r\n" + whole,
       "Zeile 1 ist keine Kopfzeile einer Nodeliste (sie beginnt nicht mit \";A\")"},
      {"a header without its value", ";A FidoNet Nodelist\r\n" + nodelist_body(500),
       "Zeile 1 endet nicht mit einem Doppelpunkt und einer Pruefsumme von 0 bis 65535"},
      {"a value beyond 65535", ";A FidoNet Nodelist : 65536\r\n" + nodelist_body(500),
       "Zeile 1 endet nicht mit einem Doppelpunkt und einer Pruefsumme von 0 bis 65535"},
  };
  for (const auto& c : cases) {
    const CheckedScan scan = scan_file(path, c.content, ValueCheck::on);
    EXPECT_EQ(scan.result, ScanResult::check_value_missing) << c.what;
    // Compares the whole error output, so nothing may follow the reason, not even a second message
    // about a wrong value.
    EXPECT_EQ(scan.err, "FEHLER: keine Pruefsumme in " + path + "\nGrund: " + c.reason + "\n")
        << c.what;
    // The same bytes with the check off must pass in silence, even the empty file, so the refusal
    // comes from the check alone and not from the reading.
    const CheckedScan unchecked = scan_file(path, c.content, ValueCheck::off);
    EXPECT_EQ(unchecked.result, ScanResult::complete) << c.what;
    EXPECT_EQ(unchecked.err, "") << c.what;
  }
}

TEST(ScanNodelist, NamesThePathAndBothValues) {
  TempDir temp;
  const std::string path = temp.file("nodelist.122");
  // The CRC-16/XMODEM of "123456789" is 12739 (0x31C3).
  const CheckedScan scan = scan_file(path, ";A x : 7\r\n123456789\x1a", ValueCheck::on);
  EXPECT_EQ(scan.result, ScanResult::check_value_wrong);
  // Both values are shown with five digits: the 7 of the header appears as 00007, although the
  // header itself may write it without zeros.
  EXPECT_EQ(scan.err,
            "FEHLER: Pruefsumme falsch in " + path + ": erwartet 00007, berechnet 12739\n");
  // The digits have no line feed, only the end-of-file mark behind them, and still count as one
  // line. The header is a comment and does not.
  EXPECT_EQ(scan.counts.total_entries, 1);
}

// The check takes the bytes in the reader's blocks: a large list, a byte
// changed in a later block, and a list whose reading stops at an
// end-of-file mark at a line's start before the end of the file.
TEST(ScanNodelist, ChecksAListOfManyBlocks) {
  TempDir temp;
  const std::string path = temp.file("nodelist.122");
  // The body alone is longer than three read blocks, so the value must be carried on correctly
  // from one block to the next.
  const std::string large = with_header(nodelist_body(3 * text_read_size + 1000)) + "\x1a";
  EXPECT_EQ(scan_file(path, large, ValueCheck::on).result, ScanResult::complete);
  std::string changed = large;
  // Offset 2 * text_read_size + 17 lies in the third block, so a check that covered only the first
  // blocks would miss this change.
  changed[2 * text_read_size + 17] ^= 0x20;
  EXPECT_EQ(scan_file(path, changed, ValueCheck::on).result, ScanResult::check_value_wrong);
  // Two further blocks of x follow the mark. Some share a block with the mark and at least one
  // whole block comes after it; neither kind may enter the value, or the result would not be
  // complete.
  const std::string stopped = large + std::string(2 * text_read_size, 'x');
  const CheckedScan scan = scan_file(path, stopped, ValueCheck::on);
  EXPECT_EQ(scan.result, ScanResult::complete) << scan.err;
}

}  // namespace
