// Applying a nodediff by its rules read literally, over both files held
// whole as lists of lines: the reference for the program's applier
// (nodelist/nodediff.h), which reads both files in step, a block at a
// time, and hands the new list on as it is made. Used by its tests and by
// its fuzz target.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/nodediff.h"
#include "plain_nodelist_check.h"

namespace test_support {

// The lines of a file: ended by a line feed, a carriage return before it
// dropped, up to the first 0x1A; a last line without a line feed counts.
inline std::vector<std::string> plain_lines(std::string_view file) {
  const std::string_view text = file.substr(0, file.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t feed = text.find('\n', from);
    if (feed == std::string_view::npos) {
      lines.emplace_back(text.substr(from));
      break;
    }
    std::string line(text.substr(from, feed - from));
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    lines.push_back(line);
    from = feed + 1;
  }
  return lines;
}

struct PlainNodediff {
  NodediffFailure failure = NodediffFailure::none;
  std::size_t diff_line = 0;  // of a failing command
  std::string new_list;       // when it applies
};

inline PlainNodediff plain_apply_nodediff(std::string_view list_file, std::string_view diff_file,
                                          bool verify_check_value) {
  const std::vector<std::string> list = plain_lines(list_file);
  const std::vector<std::string> diff = plain_lines(diff_file);
  PlainNodediff result;
  const auto failed = [&result](NodediffFailure failure, std::size_t line) {
    result.failure = failure;
    result.diff_line = line;
    return result;
  };
  if (diff.empty() || diff[0].size() > longest_first_line) {
    return failed(NodediffFailure::diff_without_first_line, 1);
  }
  if (list.empty() || list[0].size() > longest_first_line) {
    return failed(NodediffFailure::list_without_first_line, 1);
  }
  if (diff[0] != list[0]) {
    return failed(NodediffFailure::diff_for_another_list, 1);
  }
  std::string made;
  std::size_t lines_made = 0;
  std::size_t next_old = 0;
  std::size_t next_diff = 1;
  while (next_diff < diff.size()) {
    const std::string& command = diff[next_diff];
    const std::size_t line = ++next_diff;  // numbered from 1
    if (command.size() < 2) {
      return failed(NodediffFailure::command_line_too_short, line);
    }
    if (command[0] != 'A' && command[0] != 'C' && command[0] != 'D') {
      return failed(NodediffFailure::unknown_command, line);
    }
    const std::string digits = command.substr(1);
    if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(digits) < 1 || std::stoi(digits) > 32767) {
      return failed(NodediffFailure::count_out_of_range, line);
    }
    for (int i = 0; i < std::stoi(digits); ++i) {
      if (command[0] == 'A') {
        if (next_diff == diff.size()) {
          return failed(NodediffFailure::added_lines_missing, line);
        }
        made += diff[next_diff++] + "\r\n";
        ++lines_made;
        continue;
      }
      if (next_old == list.size()) {
        return failed(NodediffFailure::count_past_end_of_list, line);
      }
      if (command[0] == 'C') {
        made += list[next_old] + "\r\n";
        ++lines_made;
      }
      ++next_old;
    }
  }
  made += '\x1a';
  const NodelistCheckOutcome check = plain_nodelist_check(made);
  if (lines_made == 0) {
    result.failure = NodediffFailure::result_without_lines;
  } else if (verify_check_value && !check.has_header) {
    result.failure = NodediffFailure::result_without_header;
  } else if (verify_check_value && check.expected != check.computed) {
    result.failure = NodediffFailure::result_check_value_wrong;
  } else {
    result.new_list = made;
  }
  return result;
}

}  // namespace test_support
