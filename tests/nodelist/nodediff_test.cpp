/*
 * Exercises applying a nodediff to a nodelist, choosing the diff that fits a list and reading a
 * file's first line, all on texts held in memory. Most tests write lists and diffs as vectors of
 * lines, turn them into file bytes, run the applier with a sink that gathers its output, and
 * compare failure and bytes with a hand-made expectation, a plain reference implementation or
 * both. The table of cases also holds the reference to the expected failures, which gives the
 * random comparison further down its footing. Tests that need a failing read or a refusing sink
 * set up their own source and sink instead of using the common helper.
 */
#include "nodelist/nodediff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/plain_nodediff.h"
#include "support/plain_nodelist_check.h"
#include "support/string_source.h"
#include "text/messages.h"

namespace {

using test_support::plain_apply_nodediff;
using test_support::plain_crc16_xmodem;
using test_support::StringSink;
using test_support::StringSource;

// The last line gets `end` too, so a file without a final line feed has to be cut by the caller.
// No lines give an empty text, while one empty line gives just the line end.
std::string joined(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += end;
  }
  return text;
}

// A header whose value is the CRC of `body`'s lines.
std::string header_for(const std::vector<std::string>& body) {
  // The sum covers the body with CR LF after each line and leaves out the header itself, so a
  // header can be made before the list it heads.
  return ";A New list -- Day number 129 : " +
         message::five_digits(plain_crc16_xmodem(0, joined(body)));
}

// The new list as the applier must make it: header, body, closing 0x1A.
std::string new_list_of(const std::vector<std::string>& body) {
  // The expectation has CR LF and one 0x1A whatever line ends the input files use, because the
  // applier writes this form for both kinds of input.
  std::vector<std::string> lines{header_for(body)};
  lines.insert(lines.end(), body.begin(), body.end());
  return joined(lines) + "\x1a";
}

// What one run gave back, with the sink's view of it: the bytes in order, and the number and
// largest size of the blocks, which the block test bounds.
struct Applied {
  NodediffResult result;
  std::string bytes;
  std::size_t largest_block = 0;
  std::size_t blocks = 0;
};

// Both sources get the same block sizes. The sink accepts whatever it is handed, so a write
// failure cannot come from here; the test of refusals uses a sink of its own.
Applied applied(const std::string& list, const std::string& diff, bool verify = true,
                std::vector<std::size_t> block_sizes = {}) {
  StringSource list_source{list, block_sizes};
  StringSource diff_source{diff, block_sizes};
  Applied out;
  const auto sink = [&out](std::string_view bytes) {
    out.bytes.append(bytes);
    out.largest_block = std::max(out.largest_block, bytes.size());
    ++out.blocks;
    return true;
  };
  out.result = apply_nodediff(list_source, diff_source, sink, verify);
  return out;
}

// Five lines with the header counted, so counts that add up to 5 reach exactly the end. The
// header's 00000 is not the sum of the four lines below it: a plain C5 yields this list unchanged
// and fails the check of the result.
const std::vector<std::string> old_lines = {";A Old list -- Day number 122 : 00000", "one", "two",
                                            "three", "four"};

// One diff against `old_lines`. An empty `body` in a case that succeeds unverified means that the
// expected bytes come from the reference alone.
struct DiffCase {
  const char* name;
  std::vector<std::string> commands;  // after line 1; "@header" is the new list's header
  bool verify;
  NodediffFailure failure;
  std::size_t diff_line;          // of a failing command
  std::vector<std::string> body;  // of the new list, after its header
};

TEST(Nodediff, AppliesEachCommandAndRejectsWhatDoesNotApply) {
  using F = NodediffFailure;
  const DiffCase cases[] = {
      {"new header, the rest copied",
       {"D1", "A1", "@header", "C4"},
       true,
       F::none,
       0,
       {"one", "two", "three", "four"}},
      {"each command",
       {"D1", "A1", "@header", "C1", "D1", "A2", "zwei", "2b", "C2"},
       true,
       F::none,
       0,
       {"one", "zwei", "2b", "three", "four"}},
      {"the last lines deleted",
       {"D1", "A1", "@header", "C2", "D2"},
       true,
       F::none,
       0,
       {"one", "two"}},
      {"lines added at the end",
       {"D1", "A1", "@header", "C4", "A2", "five", ""},
       true,
       F::none,
       0,
       {"one", "two", "three", "four", "five", ""}},
      {"the old header copied into the body",
       {"A1", "@header", "C5"},
       true,
       F::none,
       0,
       {old_lines[0], "one", "two", "three", "four"}},
      {"a count that reaches exactly the end", {"D5", "A1", "@header"}, true, F::none, 0, {}},
      {"a wrong check value, not verified",
       {"D1", "A1", ";A New list : 00001", "C4"},
       false,
       F::none,
       0,
       {}},

      {"a copy past the end",
       {"D1", "A1", "@header", "C5"},
       true,
       F::count_past_end_of_list,
       5,
       {}},
      {"a deletion past the end", {"D6"}, true, F::count_past_end_of_list, 2, {}},
      {"the largest count past the end", {"C32767"}, true, F::count_past_end_of_list, 2, {}},
      {"fewer lines than an A asks for",
       {"D1", "A3", "@header", "x"},
       true,
       F::added_lines_missing,
       3,
       {}},
      {"an unknown command", {"D1", "X1"}, true, F::unknown_command, 3, {}},
      {"a lower-case command", {"d1"}, true, F::unknown_command, 2, {}},
      {"a comment line", {";comment"}, true, F::unknown_command, 2, {}},
      {"count 0", {"D0"}, true, F::count_out_of_range, 2, {}},
      {"count 32768", {"C32768"}, true, F::count_out_of_range, 2, {}},
      {"six digits", {"C000001"}, true, F::count_out_of_range, 2, {}},
      {"a long line after the letter",
       {"C1" + std::string(100, '0')},
       true,
       F::count_out_of_range,
       2,
       {}},
      {"a blank before the count", {"C 1"}, true, F::count_out_of_range, 2, {}},
      {"a blank after the count", {"C1 "}, true, F::count_out_of_range, 2, {}},
      {"a blank after two digits", {"A12 "}, true, F::count_out_of_range, 2, {}},
      {"a blank between the digits", {"C1 2"}, true, F::count_out_of_range, 2, {}},
      {"a sign before the count", {"C+1"}, true, F::count_out_of_range, 2, {}},
      {"a letter without count",
       {"D1", "A1", "@header", "C"},
       true,
       F::command_line_too_short,
       5,
       {}},
      {"an empty line among the commands",
       {"D1", "", "C4"},
       true,
       F::command_line_too_short,
       3,
       {}},
      {"an empty diff body", {}, true, F::result_without_lines, 0, {}},
      {"an empty diff body, not verified", {}, false, F::result_without_lines, 0, {}},
      {"only deletions", {"D5"}, false, F::result_without_lines, 0, {}},
      {"a wrong check value",
       {"D1", "A1", ";A New list : 00001", "C4"},
       true,
       F::result_check_value_wrong,
       0,
       {}},
      {"the old header left as it was", {"C5"}, true, F::result_check_value_wrong, 0, {}},
      {"a first line without check value",
       {"D1", "A1", "New list", "C4"},
       true,
       F::result_without_header,
       0,
       {}},
  };
  for (const DiffCase& c : cases) {
    std::vector<std::string> diff{old_lines[0]};
    for (const std::string& command : c.commands) {
      // The header depends on the sum of the body, so the table holds only a marker and the real
      // line is worked out here.
      diff.push_back(command == "@header" ? header_for(c.body) : command);
    }
    const Applied got = applied(joined(old_lines), joined(diff), c.verify);
    EXPECT_EQ(got.result.failure, c.failure) << c.name;
    // The bytes count only on success: output is handed on as it is made, so a run that fails
    // late, for instance at the check value, can already have given some to the sink.
    if (c.failure == F::none && c.verify) {
      EXPECT_EQ(got.bytes, new_list_of(c.body)) << c.name;
    }
    if (c.diff_line != 0) {
      EXPECT_EQ(got.result.diff_line, c.diff_line) << c.name;
    }
    // The reference agrees on every case.
    const test_support::PlainNodediff plain =
        plain_apply_nodediff(joined(old_lines), joined(diff), c.verify);
    // Holding the reference to the table as well shows a case in which both implementations are
    // wrong in the same way.
    EXPECT_EQ(plain.failure, c.failure) << c.name << " (reference)";
    if (c.failure == F::none) {
      EXPECT_EQ(got.bytes, plain.new_list) << c.name;
    }
  }
}

TEST(Nodediff, WritesTheResultAsProducedWhenTheCheckIsOff) {
  // The diff ends after C1 with "two", "three" and "four" neither copied nor deleted. Such lines
  // are missing from the result, and that is no failure.
  const std::string diff = joined({old_lines[0], "D1", "A1", "New list", "C1"});
  const Applied got = applied(joined(old_lines), diff, false);
  EXPECT_EQ(got.result.failure, NodediffFailure::none);
  EXPECT_EQ(got.bytes, "New list\r\none\r\n\x1a");
  // With the check off, a first line without a check value is only recorded here; the same result
  // with the check on fails as `result_without_header`.
  EXPECT_FALSE(got.result.check.has_header);
}

TEST(Nodediff, ReadsBothFilesByTheirLineRules) {
  const std::vector<std::string> body = {"one", "two", "three", "four"};
  const std::vector<std::string> commands = {old_lines[0], "D1", "A1", header_for(body), "C4"};
  // One expectation serves all the cases: line ends, a closing 0x1A and a missing last line feed
  // may differ in the input but must leave no trace in the output.
  const std::string expected = new_list_of(body);
  const struct {
    const char* name;
    std::string list;
    std::string diff;
  } cases[] = {
      {"CR LF", joined(old_lines), joined(commands)},
      {"LF", joined(old_lines, "\n"), joined(commands, "\n")},
      {"a list with LF, a diff with CR LF", joined(old_lines, "\n"), joined(commands)},
      {"a diff ending in 0x1A", joined(old_lines), joined(commands) + "\x1a"},
      {"what follows a diff's 0x1A is not read", joined(old_lines),
       joined(commands) + "\x1a" + "C1\r\n"},
      {"a list with its closing 0x1A", joined(old_lines) + "\x1a", joined(commands)},
      {"last lines without line feed", joined(old_lines) + "\x1a",
       joined(commands).substr(0, joined(commands).size() - 2)},
      {"a list whose last line has no line feed",
       joined(old_lines).substr(0, joined(old_lines).size() - 2), joined(commands)},
  };
  for (const auto& c : cases) {
    const Applied got = applied(c.list, c.diff);
    EXPECT_EQ(got.result.failure, NodediffFailure::none) << c.name;
    EXPECT_EQ(got.bytes, expected) << c.name;
  }

  // A carriage return is dropped only before a line feed.
  const std::vector<std::string> kept = {"a\rb", "c\r", "\r"};
  // With a bare line feed as the end, "c\r\r" is stored as two returns and a line feed and loses
  // one return, which leaves "c\r"; "\r\r" likewise becomes "\r". The return inside "a\rb" stays.
  const std::string list = joined({old_lines[0], "a\rb", "c\r\r", "\r\r"}, "\n");
  const Applied with_returns =
      applied(list, joined({old_lines[0], "D1", "A1", header_for(kept), "C3"}));
  // The check is on, so the sum too must have been taken over the lines with their kept returns.
  EXPECT_EQ(with_returns.result.failure, NodediffFailure::none);
  EXPECT_EQ(with_returns.bytes, new_list_of(kept));
}

TEST(Nodediff, TakesOnlyTheDiffOfItsOwnList) {
  const std::string list = joined(old_lines);
  const std::vector<std::string> body = {"one"};
  const std::string others[] = {
      ";A Old list -- Day number 115 : 00000",
      ";A Old list -- Day number 122 : 00000 ",
      ";a old list -- day number 122 : 00000",
      "",
  };
  for (const std::string& first : others) {
    const Applied got = applied(list, joined({first, "D1", "A1", header_for(body), "C1"}));
    EXPECT_EQ(got.result.failure, NodediffFailure::diff_for_another_list) << first;
    EXPECT_EQ(got.result.diff_line, 1u);
  }
  EXPECT_EQ(applied(list, "").result.failure, NodediffFailure::diff_without_first_line);
  // The 0x1A ends the file where it stands, so the fitting line behind it is not seen.
  EXPECT_EQ(applied(list, "\x1a" + joined(old_lines)).result.failure,
            NodediffFailure::diff_without_first_line);
  EXPECT_EQ(applied("", joined({old_lines[0], "C1"})).result.failure,
            NodediffFailure::list_without_first_line);
  // Line 1 is compared up to its longest length.
  const std::string longest(longest_first_line, 'x');
  EXPECT_EQ(applied(longest + "\r\n", longest + "\r\nC1\r\n", false).result.failure,
            NodediffFailure::none);
  // One byte over the limit in both files: the two lines are equal, yet the failure reported is
  // the diff's.
  EXPECT_EQ(applied(longest + "x\r\n", longest + "x\r\nC1\r\n", false).result.failure,
            NodediffFailure::diff_without_first_line);
}

// Lines longer than the applier's buffer pass in pieces, and a carriage
// return before a line feed is dropped wherever the buffer ends: lines of
// lengths around the buffer's size, copied, added and deleted, in reads
// of several sizes.
TEST(Nodediff, PassesLinesLongerThanItsBuffer) {
  // Fifteen lines in all: "first", twelve of 65530 to 65541 bytes, the long 'z' line and "last".
  // The diff's C4, D4 and C7 use up exactly these 15.
  std::vector<std::string> list = {"first"};
  for (std::size_t size = 65530; size < 65542; ++size) {
    // Neighbouring sizes get different letters, so a piece taken from the wrong line shows in the
    // bytes and not only in the lengths.
    list.push_back(std::string(size, static_cast<char>('a' + size % 26)));
  }
  // In the file this line ends in two returns and a line feed. Only the second return belongs to
  // the line end; the first has to survive even when a buffer ends between them.
  list.push_back(std::string(200000, 'z') + "\r");
  list.push_back("last");
  // C4 copies "first" and sizes 65530 to 65532, D4 drops 65533 to 65536, A2 adds lines of 131072
  // and 65535 bytes, and C7 copies 65537 to 65541, the 'z' line and "last".
  std::vector<std::string> diff = {
      "first", "C4", "D4", "A2", std::string(131072, 'n'), std::string(65535, 'm'), "C7"};
  for (const std::vector<std::size_t>& blocks :
       {std::vector<std::size_t>{}, {1000}, {65535, 1}, {3, 70000}}) {
    const Applied got = applied(joined(list), joined(diff), false, blocks);
    const test_support::PlainNodediff plain =
        plain_apply_nodediff(joined(list), joined(diff), false);
    ASSERT_EQ(got.result.failure, NodediffFailure::none);
    EXPECT_EQ(got.bytes, plain.new_list);
  }
  // A last line without line feed that ends where a full buffer does.
  for (std::size_t size = 65530; size < 65542; ++size) {
    const std::string last = "first\n" + std::string(size, 'x');
    const Applied got = applied(last, "first\nC2\n", false);
    ASSERT_EQ(got.result.failure, NodediffFailure::none) << size;
    // The list's last line had no line feed, but the result gives it CR LF like the others.
    EXPECT_EQ(got.bytes, "first\r\n" + std::string(size, 'x') + "\r\n\x1a") << size;
  }
}

// The new list is handed on in blocks as it is made, never whole, and its
// check value is taken from the bytes handed on.
TEST(Nodediff, HandsTheNewListOnInBlocks) {
  std::vector<std::string> body;
  for (int i = 0; i < 40000; ++i) {
    body.push_back("," + std::to_string(i) + ",Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN");
  }
  std::vector<std::string> list{old_lines[0]};
  list.insert(list.end(), body.begin(), body.end());
  // A count may be at most 32767, so the 40000 body lines need two commands, C32767 and C7233.
  const std::string diff = joined(
      {old_lines[0], "D1", "A1", header_for(body), "C32767", "C" + std::to_string(40000 - 32767)});
  const Applied got = applied(joined(list), diff);
  ASSERT_EQ(got.result.failure, NodediffFailure::none);
  EXPECT_EQ(got.bytes, new_list_of(body));
  EXPECT_GT(got.bytes.size(), 2000000u);
  // Blocks of the full 256 KiB would bring 2000000 bytes over in 8 calls, so this bound also asks
  // for blocks smaller than the limit below.
  EXPECT_GT(got.blocks, 10u);
  EXPECT_LE(got.largest_block, 256u * 1024);
  EXPECT_TRUE(got.result.check.has_header);
  // On success too the result carries both values, the one read from the new header and the one
  // computed.
  EXPECT_EQ(got.result.check.expected, got.result.check.computed);
}

TEST(Nodediff, ReportsReadAndWriteFailures) {
  const std::vector<std::string> body = {"one", "two", "three", "four"};
  const std::string list = joined(old_lines);
  const std::string diff = joined({old_lines[0], "D1", "A1", header_for(body), "C4"});
  // Reading byte by byte, the applier needs every byte of the list and
  // every byte of the diff and its end.
  for (std::size_t at = 0; at < list.size(); ++at) {
    // The failure point stops short of the list's size: C4 is satisfied by the last line's line
    // feed, so the applier need not find out whether the list goes on.
    StringSource list_source{list, {1}, at};
    StringSource diff_source{diff};
    StringSink sink;
    EXPECT_EQ(apply_nodediff(list_source, diff_source, sink, true).failure,
              NodediffFailure::list_read_failed)
        << at;
  }
  for (std::size_t at = 0; at <= diff.size(); ++at) {
    StringSource list_source{list};
    // Here the failure point may equal the size, since only reading the end tells the applier that
    // no further command follows.
    StringSource diff_source{diff, {1}, at};
    StringSink sink;
    EXPECT_EQ(apply_nodediff(list_source, diff_source, sink, true).failure,
              NodediffFailure::diff_read_failed)
        << at;
  }
  // A sink that refuses: at once, and part-way through a large list.
  std::vector<std::string> large{old_lines[0]};
  for (int i = 0; i < 30000; ++i) {
    large.push_back("line " + std::to_string(i));
  }
  // The header and 30000 lines make 30001, all copied by one command. They come to more than
  // 100000 bytes, so the second limit is met part-way and not at the end.
  const std::string large_diff = joined({old_lines[0], "C30001"});
  for (const std::size_t refuse_beyond : {std::size_t{0}, std::size_t{100000}}) {
    const std::string large_list = joined(large);
    StringSource list_source{large_list};
    StringSource diff_source{large_diff};
    StringSink sink;
    sink.refuse_beyond = refuse_beyond;
    EXPECT_EQ(apply_nodediff(list_source, diff_source, sink, false).failure,
              NodediffFailure::write_failed);
    EXPECT_LE(sink.bytes.size(), refuse_beyond);
    // It stops once refused.
    EXPECT_LE(sink.handed, sink.bytes.size() / 65536 + 1);
  }
}

// Random lists and diffs, the diffs mostly fitting their list, read in
// random blocks, against the reference.
TEST(Nodediff, MatchesTheReferenceOnRandomDiffs) {
  // The seed is fixed so that a failing round comes back when the test is run again.
  std::mt19937 random(22);
  const auto random_line = [&random]() {
    std::string line;
    const std::size_t size = random() % 6;
    for (std::size_t i = 0; i < size; ++i) {
      // Returns, colons, semicolons, 'A' and '1' make lines that can look like headers, commands
      // or parts of line ends.
      line += "ab\r:;A1"[random() % 7];
    }
    return line;
  };
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> list{";A list : 0"};
    const std::size_t list_size = random() % 8;
    for (std::size_t i = 0; i < list_size; ++i) {
      list.push_back(random_line());
    }
    std::vector<std::string> diff{random() % 10 ? list[0] : "other"};
    std::size_t remaining = list.size();
    while (random() % 5 != 0) {
      // An 'X' needs the wider choice of four letters, taken once in 20 times, and then one chance
      // in 4: about one command in 80. More of them would end most diffs early.
      const char letter = "ACDX"[random() % (random() % 20 ? 3 : 4)];
      // Mostly 1 to 3, so that diffs tend to fit their short lists. About one in 20 is drawn from
      // 0 to 39999, which takes in 0 and counts above 32767.
      const std::size_t count = random() % 20 ? 1 + random() % 3 : random() % 40000;
      diff.push_back(letter + std::to_string(count));
      if (letter == 'A') {
        // At most five lines are added however large the count, so an A with a count of 6 or more
        // can run out of lines.
        for (std::size_t i = 0; i < count && i < 5; ++i) {
          diff.push_back(random_line());
        }
      } else if (letter != 'X') {
        // The count is capped because the type is unsigned: with 2 lines left and a count of 3, a
        // bare subtraction would wrap to a huge number instead of giving 0.
        remaining -= std::min(remaining, count);
      }
    }
    // Half of the diffs with lines left close with a copy of exactly those lines, the common shape
    // of a diff that applies in full.
    if (random() % 2 && remaining > 0) {
      diff.push_back("C" + std::to_string(remaining));
    }
    // Random lines seldom carry a matching check value, so with the check always on hardly any
    // round would get as far as comparing bytes.
    const bool verify = random() % 4 == 0;
    const std::string end = random() % 2 ? "\r\n" : "\n";
    const std::string list_file = joined(list, end);
    const std::string diff_file = joined(diff, end) + (random() % 3 ? "" : "\x1a");
    const Applied got =
        applied(list_file, diff_file, verify, {1 + random() % 9, 1 + random() % 90});
    const test_support::PlainNodediff plain = plain_apply_nodediff(list_file, diff_file, verify);
    // An assertion that ends the test, so that the first diff on which the two disagree is the one
    // printed.
    ASSERT_EQ(got.result.failure, plain.failure) << diff_file;
    if (plain.failure == NodediffFailure::none) {
      ASSERT_EQ(got.bytes, plain.new_list) << diff_file;
    }
    if (plain.diff_line != 0) {
      ASSERT_EQ(got.result.diff_line, plain.diff_line) << diff_file;
    }
  }
}

TEST(Nodediff, SaysWhyItDoesNotApply) {
  const std::vector<std::string> body = {"one"};
  const std::string list = joined(old_lines);
  const auto reason = [&list](const std::vector<std::string>& commands, bool verify = true) {
    std::vector<std::string> diff{old_lines[0]};
    diff.insert(diff.end(), commands.begin(), commands.end());
    return nodediff_failure_reason(applied(list, joined(diff), verify).result);
  };
  EXPECT_EQ(reason({"D1", "A1", header_for(body), "C1"}), "");
  EXPECT_EQ(reason({"D1", "C5"}),
            "Zeile 3 des Nodediffs: C5 reicht ueber das Ende der Nodeliste hinaus");
  EXPECT_EQ(reason({"D6"}), "Zeile 2 des Nodediffs: D6 reicht ueber das Ende der Nodeliste hinaus");
  // The line named is that of the A command, not the place where the diff ends, and the text gives
  // both the 3 lines wanted and the 2 found.
  EXPECT_EQ(reason({"D1", "A3", "x", "y"}),
            "Zeile 3 des Nodediffs: A3 verlangt 3 Zeilen, der Nodediff endet nach 2");
  EXPECT_EQ(reason({"X1"}),
            "Zeile 2 des Nodediffs: unbekannter Befehl (erwartet A, C oder D mit Anzahl)");
  EXPECT_EQ(reason({"D1", "C"}), "Zeile 3 des Nodediffs ist zu kurz fuer einen Befehl");
  EXPECT_EQ(reason({"C0"}), "Zeile 2 des Nodediffs: Anzahl nicht zwischen 1 und 32767");
  EXPECT_EQ(
      reason({"D1", "A1", ";A New list : 00001", "C4"}),
      "Pruefsumme des Ergebnisses falsch: erwartet 00001, berechnet " +
          message::five_digits(plain_crc16_xmodem(0, joined({"one", "two", "three", "four"}))));
  EXPECT_EQ(reason({"D1", "A1", "New list", "C4"}),
            "das Ergebnis hat keine Kopfzeile mit Pruefsumme");
  EXPECT_EQ(reason({}, false), "das Ergebnis enthaelt keine Zeile");
  EXPECT_EQ(nodediff_failure_reason(applied(list, "other\r\nC1\r\n").result),
            "Zeile 1 des Nodediffs ist nicht Zeile 1 der Nodeliste");
  EXPECT_EQ(nodediff_failure_reason(applied(list, "").result),
            "der Nodediff ist leer, oder seine Zeile 1 ist laenger als 4096 Zeichen");

  // Every reason is ASCII, as the console's texts are.
  for (int f = 0; f <= static_cast<int>(NodediffFailure::write_failed); ++f) {
    NodediffResult result;
    result.failure = static_cast<NodediffFailure>(f);
    // Some reasons quote the command letter, so a printable one is set for the ASCII test below.
    result.command = 'C';
    const std::string text = nodediff_failure_reason(result);
    EXPECT_EQ(text.empty(), result.failure == NodediffFailure::none) << f;
    // Both bounds matter: bytes from 0x80 up are negative where char is signed and fail the first,
    // and fail the second where it is unsigned. A line feed fails as well, so a reason is one
    // line.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        << text;
  }
  EXPECT_EQ(message::nodediff_does_not_fit("/fido/NODEDIFF.129", "/fido/NODELIST.122"),
            "FEHLER: NODEDIFF /fido/NODEDIFF.129 passt nicht zu /fido/NODELIST.122\n");
  EXPECT_EQ(message::applying_nodediff("/fido/NODEDIFF.129", "/fido/NODELIST.122"),
            "Wende /fido/NODEDIFF.129 auf /fido/NODELIST.122 an\n");
  // The message adds the line feed; the reason passed in has none.
  EXPECT_EQ(message::reason("x"), "Grund: x\n");
}

TEST(NodediffChoice, TakesTheDiffWhoseLineOneIsTheListsWithTheHighestDay) {
  const std::string line = ";A FidoNet Nodelist for Friday, May 2, 2014 -- Day number 122 : 22374";
  // Only index 1 has the very same line. Two of the others have higher days and differ by a single
  // blank or by letter case, so the day must not outweigh the line.
  const std::vector<NodediffCandidate> candidates = {
      {136, ";A FidoNet Nodelist for Friday, May 16, 2014 -- Day number 136 : 1"},
      {129, line},
      {130, line + " "},
      {131, ";a fidonet nodelist for friday, may 2, 2014 -- day number 122 : 22374"},
  };
  EXPECT_EQ(choose_nodediff(line, candidates), 1u);
  // No match is reported as the number of candidates, one past the last index, so a caller has to
  // compare before using it. For an empty list that is 0.
  EXPECT_EQ(choose_nodediff("another list", candidates), candidates.size());
  EXPECT_EQ(choose_nodediff(line, {}), 0u);
  // Of several, the highest day; of equal days, the first.
  EXPECT_EQ(choose_nodediff("x", {{3, "x"}, {362, "x"}, {10, "x"}}), 1u);
  EXPECT_EQ(choose_nodediff("x", {{3, "y"}, {7, "x"}, {7, "x"}}), 1u);
  // The day alone never makes a diff apply: day 3 of the new year applies
  // to the list of day 362.
  EXPECT_EQ(choose_nodediff("list 362", {{366, "list 365"}, {3, "list 362"}}), 1u);
  EXPECT_EQ(choose_nodediff("", {{1, "x"}, {2, ""}}), 1u);
}

TEST(NodediffChoice, ReadsLineOneOfAFile) {
  const struct {
    std::string file;
    FirstLineRead read;
    std::string line;
  } cases[] = {
      {";A header : 1\r\nrest\r\n", FirstLineRead::found, ";A header : 1"},
      {";A header : 1\nrest\n", FirstLineRead::found, ";A header : 1"},
      {"only line", FirstLineRead::found, "only line"},
      {"a\rb\r\r\n", FirstLineRead::found, "a\rb\r"},
      {"\r\nsecond\r\n", FirstLineRead::found, ""},
      {"line\x1a", FirstLineRead::found, "line"},
      {std::string(longest_first_line, 'x') + "\r\n", FirstLineRead::found,
       std::string(longest_first_line, 'x')},
      {std::string(longest_first_line + 1, 'x') + "\r\n", FirstLineRead::none, ""},
      {"", FirstLineRead::none, ""},
      {"\x1a;A header : 1\r\n", FirstLineRead::none, ""},
  };
  for (const auto& c : cases) {
    // Reads of one byte part the return from its line feed, so the reader has to remember a return
    // across reads.
    for (const std::vector<std::size_t>& blocks : {std::vector<std::size_t>{}, {1}, {5, 2}}) {
      StringSource source{c.file, blocks};
      // The text left in `line` shows that it is replaced when a line is found and emptied when
      // there is none.
      std::string line = "left over";
      EXPECT_EQ(read_first_line(source, line), c.read) << c.file;
      EXPECT_EQ(line, c.line) << c.file;
    }
  }
  const std::string file = "line one\r\nline two\r\n";
  // Byte 4 lies inside "line one", so the line cannot be completed.
  StringSource failing{file, {1}, 4};
  std::string line;
  EXPECT_EQ(read_first_line(failing, line), FirstLineRead::read_error);
  // "line one" and its CR LF take up bytes 0 to 9, so a failure at byte 10 comes after the line
  // feed and must not matter.
  StringSource failing_after{file, {1}, 10};
  EXPECT_EQ(read_first_line(failing_after, line), FirstLineRead::found);
  EXPECT_EQ(line, "line one");
}

}  // namespace
