// Applying a nodediff: the weekly edit script that turns last week's
// nodelist into this week's, a few KB instead of a few hundred. Its line 1
// is line 1 of the list it applies to; its commands add, copy and skip
// lines. The new list is handed on in blocks as it is made, its check
// value verified unless the caller turns that off; the bytes handed on
// before a failure are no list. The format in full is written at the top
// of nodediff.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/nodelist_check.h"
#include "text/function_ref.h"

// Reads the next bytes of a file into `to`, at most `room` of them: how
// many were read, 0 at the end of the file, or -1 when reading failed.
using ByteSource = FunctionRef<std::ptrdiff_t(char* to, std::size_t room)>;

// Takes the next bytes of the new list; false when they cannot be written.
using ByteSink = FunctionRef<bool(std::string_view bytes)>;

// The longest line 1, without its line end, that is compared: a file
// whose line 1 is longer has none that a diff could match (a real one is
// some 70 characters).
constexpr std::size_t longest_first_line = 4096;

enum class FirstLineRead { found, none, read_error };

// Reads line 1 of a file (into `line`, without its line end). `none` for
// an empty file, one that begins with 0x1A, and one whose line 1 is longer
// than longest_first_line.
FirstLineRead read_first_line(ByteSource source, std::string& line);

// A nodediff found beside the list: its day number and its line 1.
struct NodediffCandidate {
  int day = 0;
  std::string first_line;
};

// The candidate that applies to a list whose line 1 is `list_first_line`:
// the one whose line 1 equals it byte for byte; of several, the one with
// the highest day number, and of those the first. Returns
// candidates.size() when none applies.
std::size_t choose_nodediff(std::string_view list_first_line,
                            const std::vector<NodediffCandidate>& candidates);

enum class NodediffFailure {
  none,
  list_without_first_line,   // the old list is empty, or its line 1 too long
  diff_without_first_line,   // the diff is empty, or its line 1 too long
  diff_for_another_list,     // the diff's line 1 is not the old list's
  command_line_too_short,    // fewer than two characters
  unknown_command,           // begins with a byte other than A, C or D
  count_out_of_range,        // no count of 1 to 5 digits from 1 to 32767
  count_past_end_of_list,    // a C or D reaches past the old list's last line
  added_lines_missing,       // the diff ends before an A's lines do
  result_without_lines,      // the commands produce no line
  result_without_header,     // no header with a check value (when verified)
  result_check_value_wrong,  // its value is not the body's (when verified)
  list_read_failed,
  diff_read_failed,
  write_failed  // the sink did not take the new list's bytes
};

struct NodediffResult {
  NodediffFailure failure = NodediffFailure::none;
  std::size_t diff_line = 0;  // the diff's line where it failed (its command's line)
  char command = 0;           // the failing command's letter and count
  int count = 0;
  int lines_done = 0;          // of those, the lines it had done when it failed
  NodelistCheckOutcome check;  // the check of the new list as produced
};

// Applies the diff read from `diff` to the list read from `list`, handing
// the new list to `out`; with `verify_check_value` false the result's
// check value is not verified.
NodediffResult apply_nodediff(ByteSource list, ByteSource diff, ByteSink out,
                              bool verify_check_value);

// The reason of a failure, for the line after the failure's message.
std::string nodediff_failure_reason(const NodediffResult& result);
