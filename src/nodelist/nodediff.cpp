#include "nodelist/nodediff.h"

#include <algorithm>
#include <cstring>

#include "text/messages.h"
#include "text/primitives.h"
#include "text/text_bytes.h"

// Both files are read as lines ended by a line feed (a carriage return
// before the line feed dropped), up to the first 0x1A or the end of the
// file; a last line without a line feed is a line too. The diff's line 1
// is line 1 of the list it applies to, compared byte for byte without its
// line end. Then come commands, each alone on a line, applied to the old
// list from its line 1 on:
//   Ann   add the nn lines that follow in the diff
//   Cnn   copy the next nn lines of the old list
//   Dnn   skip the next nn lines of the old list
// A command line is the letter, upper case, and 1 to 5 digits of a value
// from 1 to 32767, and nothing else: a line of fewer than two characters
// (an empty one, or a letter without its count) is too short for a
// command, a line that begins with another byte is an unknown command, and
// anything else after the letter is a wrong count.
//
// The new list is the lines produced, each ended by a carriage return and
// a line feed, and a closing 0x1A; its line 1, with its check value, is
// the first added line. It is handed on as it is produced, in blocks, and
// never held whole; the old list and the diff are read once, in step.
//
// A result that holds no line is never accepted. Unless the caller turns
// it off, the result's check value is verified as a nodelist's is
// (nodelist/nodelist_check.h): a result without a header that carries a
// check value, or with a wrong one, is rejected. The bytes handed on
// before a failure are no list: the caller discards them.
//
// Which diff applies to a list is chosen by line 1 alone; nothing here
// depends on the order of the day numbers, so a diff of day 3 applies to
// the list of day 362 as any other does.

namespace {

using text_bytes::carriage_return;
using text_bytes::eof_marker;
using text_bytes::line_feed;
using text_bytes::text_length;

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view closing_marker = "\x1a";

// The bytes read from a file, and handed on to the new list, at a time.
constexpr std::size_t block_size = 64 * 1024;

constexpr int most_lines_per_command = 32767;

// A file read as lines, each delivered in pieces: the whole line when it
// fits in the buffer, as nearly every line does, else as many pieces as it
// takes, of which only the last ends the line. A piece never ends in the
// carriage return before a line feed, so that it is dropped wherever the
// buffer ends. No real list has a line over the buffer's 64 KiB; such a
// line still passes whole, as the scan takes it, since the pieces cost one
// flag and one branch, less than a failure of its own would.
struct LineReader {
  ByteSource source;
  std::vector<char> buffer;
  std::size_t position = 0;  // bytes from `position` to `filled` are not delivered yet
  std::size_t filled = 0;
  bool at_end = false;       // no byte comes after `filled`: the file or its text ended
  bool read_failed = false;  // reading the file failed
  bool inside_line = false;  // a piece of a line was delivered, and not its end
};

// Moves the bytes not yet delivered to the front of the buffer and reads
// more behind them; the text ends at a 0x1A.
void read_more(LineReader& reader) {
  if (reader.buffer.empty()) {
    reader.buffer.resize(block_size);
  }
  char* const data = reader.buffer.data();
  const std::size_t rest = reader.filled - reader.position;
  std::memmove(data, data + reader.position, rest);
  reader.position = 0;
  reader.filled = rest;
  const std::size_t room = reader.buffer.size() - rest;
  const std::ptrdiff_t got = reader.source(data + rest, room);
  if (got < 0) {
    reader.read_failed = true;
    return;
  }
  if (got == 0) {
    reader.at_end = true;
    return;
  }
  const std::size_t fresh = std::min(static_cast<std::size_t>(got), room);
  const std::size_t text = text_length(data + rest, fresh);
  reader.filled = rest + text;
  reader.at_end = text < fresh;
}

enum class Piece { delivered, end_of_text, read_failed };

// The next piece of the current line, without its line end; `ends_line`
// tells whether the line ends with it.
Piece next_piece(LineReader& reader, std::string_view& piece, bool& ends_line) {
  for (;;) {
    const char* start = reader.buffer.data() + reader.position;
    const std::size_t rest = reader.filled - reader.position;
    const void* feed = rest != 0 ? std::memchr(start, line_feed, rest) : nullptr;
    if (feed != nullptr) {
      std::size_t size = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
      reader.position += size + 1;
      if (size > 0 && start[size - 1] == carriage_return) {
        --size;
      }
      piece = std::string_view(start, size);
      ends_line = true;
      reader.inside_line = false;
      return Piece::delivered;
    }
    if (!reader.at_end && !reader.read_failed && rest < block_size) {
      read_more(reader);
      continue;
    }
    if (reader.read_failed) {
      return Piece::read_failed;
    }
    if (reader.at_end) {
      // A last line without a line feed, or the end of one delivered in
      // pieces.
      if (rest == 0 && !reader.inside_line) {
        return Piece::end_of_text;
      }
      piece = std::string_view(start, rest);
      reader.position = reader.filled;
      ends_line = true;
      reader.inside_line = false;
      return Piece::delivered;
    }
    // A full buffer holds a part of one line; a carriage return at its end
    // waits for the next piece.
    const std::size_t size = rest - (start[rest - 1] == carriage_return ? 1 : 0);
    piece = std::string_view(start, size);
    reader.position += size;
    ends_line = false;
    reader.inside_line = true;
    return Piece::delivered;
  }
}

enum class LineRead { line, end_of_text, too_long, read_failed };

// The next line into `line` as far as its first `longest` characters; a
// longer one is read to its end, and `too_long` tells so.
LineRead read_short_line(LineReader& reader, std::string& line, std::size_t longest) {
  line.clear();
  bool too_long = false;
  std::string_view piece;
  bool ends_line = false;
  do {
    const Piece got = next_piece(reader, piece, ends_line);
    if (got == Piece::read_failed) {
      return LineRead::read_failed;
    }
    if (got == Piece::end_of_text) {
      return LineRead::end_of_text;
    }
    const std::size_t room = longest - line.size();
    too_long = too_long || piece.size() > room;
    line.append(piece.substr(0, room));
  } while (!ends_line);
  return too_long ? LineRead::too_long : LineRead::line;
}

FirstLineRead first_line_of(LineReader& reader, std::string& line) {
  switch (read_short_line(reader, line, longest_first_line)) {
    case LineRead::line:
      return FirstLineRead::found;
    case LineRead::read_failed:
      return FirstLineRead::read_error;
    case LineRead::end_of_text:
    case LineRead::too_long:
      break;
  }
  line.clear();
  return FirstLineRead::none;
}

// The new list as it is produced: gathered into blocks, each handed to the
// check and to the sink.
struct NewList {
  ByteSink sink;
  std::string block;
  NodelistCheck check;
  int lines = 0;
  bool write_failed = false;
};

void check_and_write_block(NewList& list) {
  check_nodelist_bytes(list.check, list.block);
  if (!list.write_failed && !list.sink(list.block)) {
    list.write_failed = true;
  }
  list.block.clear();
}

void add_bytes(NewList& list, std::string_view bytes) {
  list.block.append(bytes);
  if (list.block.size() >= block_size) {
    check_and_write_block(list);
  }
}

// The old list: its line 1, read before the commands to compare it, comes
// first, then the rest of its lines.
struct OldList {
  LineReader reader;
  std::string first_line;
  bool first_line_pending = true;
};

// A command of the diff, as its line gives it.
struct Command {
  NodediffFailure failure = NodediffFailure::none;
  char letter = 0;
  int count = 0;
};

// The longest command line: the letter and five digits; a longer one
// holds no count.
constexpr std::size_t longest_command = 6;

// The command of a line; `longer` tells that the line goes on after the
// longest_command characters of `line`.
Command parse_command(std::string_view line, bool longer) {
  Command command;
  if (line.size() < 2) {
    command.failure = NodediffFailure::command_line_too_short;
    return command;
  }
  command.letter = line[0];
  if (command.letter != 'A' && command.letter != 'C' && command.letter != 'D') {
    command.failure = NodediffFailure::unknown_command;
    return command;
  }
  const std::string_view digits = line.substr(1);
  if (longer || !all_digits(digits)) {
    command.failure = NodediffFailure::count_out_of_range;
    return command;
  }
  for (const char c : digits) {
    command.count = command.count * 10 + (c - '0');
  }
  if (command.count < 1 || command.count > most_lines_per_command) {
    command.failure = NodediffFailure::count_out_of_range;
  }
  return command;
}

enum class LineCopy { copied, end_of_text, read_failed };

// Hands the reader's next line on to the new list, or, with `list` null,
// skips it.
LineCopy copy_line(LineReader& reader, NewList* list) {
  std::string_view piece;
  bool ends_line = false;
  do {
    const Piece got = next_piece(reader, piece, ends_line);
    if (got != Piece::delivered) {
      return got == Piece::end_of_text ? LineCopy::end_of_text : LineCopy::read_failed;
    }
    if (list != nullptr) {
      add_bytes(*list, piece);
    }
  } while (!ends_line);
  if (list != nullptr) {
    add_bytes(*list, line_end);
    ++list->lines;
  }
  return LineCopy::copied;
}

LineCopy copy_old_line(OldList& old, NewList* list) {
  if (!old.first_line_pending) {
    return copy_line(old.reader, list);
  }
  old.first_line_pending = false;
  if (list != nullptr) {
    add_bytes(*list, old.first_line);
    add_bytes(*list, line_end);
    ++list->lines;
  }
  return LineCopy::copied;
}

// Runs one command; the result's failure stays `none` when it succeeds.
void run_command(const Command& command, OldList& old, LineReader& diff, NewList& list,
                 NodediffResult& result) {
  result.command = command.letter;
  result.count = command.count;
  const bool adds = command.letter == 'A';
  NewList* const copied_to = command.letter == 'D' ? nullptr : &list;
  for (int done = 0; done < command.count; ++done) {
    result.lines_done = done;
    const LineCopy copy = adds ? copy_line(diff, copied_to) : copy_old_line(old, copied_to);
    if (copy == LineCopy::end_of_text) {
      result.failure =
          adds ? NodediffFailure::added_lines_missing : NodediffFailure::count_past_end_of_list;
    } else if (copy == LineCopy::read_failed) {
      result.failure = adds ? NodediffFailure::diff_read_failed : NodediffFailure::list_read_failed;
    } else if (list.write_failed) {
      result.failure = NodediffFailure::write_failed;
    }
    if (result.failure != NodediffFailure::none) {
      return;
    }
  }
  result.lines_done = command.count;
}

// Both line 1 are read and compared; the old list's is kept for the
// commands.
NodediffFailure compare_first_lines(OldList& old, LineReader& diff) {
  std::string diff_first;
  const FirstLineRead diff_read = first_line_of(diff, diff_first);
  if (diff_read == FirstLineRead::read_error) {
    return NodediffFailure::diff_read_failed;
  }
  if (diff_read == FirstLineRead::none) {
    return NodediffFailure::diff_without_first_line;
  }
  const FirstLineRead list_read = first_line_of(old.reader, old.first_line);
  if (list_read == FirstLineRead::read_error) {
    return NodediffFailure::list_read_failed;
  }
  if (list_read == FirstLineRead::none) {
    return NodediffFailure::list_without_first_line;
  }
  return diff_first == old.first_line ? NodediffFailure::none
                                      : NodediffFailure::diff_for_another_list;
}

// The commands, one after another, until the diff ends or one fails.
void run_commands(OldList& old, LineReader& diff, NewList& list, NodediffResult& result) {
  std::string line;
  for (;;) {
    ++result.diff_line;
    const LineRead read = read_short_line(diff, line, longest_command);
    if (read == LineRead::end_of_text) {
      return;
    }
    if (read == LineRead::read_failed) {
      result.failure = NodediffFailure::diff_read_failed;
      return;
    }
    const Command command = parse_command(line, read == LineRead::too_long);
    if (command.failure != NodediffFailure::none) {
      result.failure = command.failure;
      return;
    }
    const std::size_t command_line = result.diff_line;
    run_command(command, old, diff, list, result);
    if (command.letter == 'A') {
      result.diff_line += static_cast<std::size_t>(result.lines_done);
    }
    if (result.failure != NodediffFailure::none) {
      result.diff_line = command_line;
      return;
    }
  }
}

}  // namespace

FirstLineRead read_first_line(ByteSource source, std::string& line) {
  LineReader reader;
  reader.source = source;
  return first_line_of(reader, line);
}

std::size_t choose_nodediff(std::string_view list_first_line,
                            const std::vector<NodediffCandidate>& candidates) {
  std::size_t chosen = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].first_line == list_first_line &&
        (chosen == candidates.size() || candidates[i].day > candidates[chosen].day)) {
      chosen = i;
    }
  }
  return chosen;
}

NodediffResult apply_nodediff(ByteSource list, ByteSource diff, ByteSink out,
                              bool verify_check_value) {
  NodediffResult result;
  OldList old;
  old.reader.source = list;
  LineReader diff_reader;
  diff_reader.source = diff;
  NewList new_list;
  new_list.sink = out;

  result.diff_line = 1;
  result.failure = compare_first_lines(old, diff_reader);
  if (result.failure != NodediffFailure::none) {
    return result;
  }
  run_commands(old, diff_reader, new_list, result);
  if (result.failure != NodediffFailure::none) {
    return result;
  }
  add_bytes(new_list, closing_marker);
  check_and_write_block(new_list);
  result.check = nodelist_check_outcome(new_list.check);
  if (new_list.write_failed) {
    result.failure = NodediffFailure::write_failed;
  } else if (new_list.lines == 0) {
    result.failure = NodediffFailure::result_without_lines;
  } else if (verify_check_value && !result.check.has_header) {
    result.failure = NodediffFailure::result_without_header;
  } else if (verify_check_value && result.check.expected != result.check.computed) {
    result.failure = NodediffFailure::result_check_value_wrong;
  }
  return result;
}

std::string nodediff_failure_reason(const NodediffResult& result) {
  switch (result.failure) {
    case NodediffFailure::none:
      break;
    case NodediffFailure::list_without_first_line:
      return message::list_without_first_line(longest_first_line);
    case NodediffFailure::diff_without_first_line:
      return message::diff_without_first_line(longest_first_line);
    case NodediffFailure::diff_for_another_list:
      return std::string(message::diff_for_another_list);
    case NodediffFailure::command_line_too_short:
      return message::command_line_too_short(result.diff_line);
    case NodediffFailure::unknown_command:
      return message::unknown_command(result.diff_line);
    case NodediffFailure::count_out_of_range:
      return message::count_out_of_range(result.diff_line);
    case NodediffFailure::count_past_end_of_list:
      return message::count_past_end_of_list(result.diff_line, result.command, result.count);
    case NodediffFailure::added_lines_missing:
      return message::added_lines_missing(result.diff_line, result.count, result.lines_done);
    case NodediffFailure::result_without_lines:
      return std::string(message::result_without_lines);
    case NodediffFailure::result_without_header:
      return std::string(message::result_without_header);
    case NodediffFailure::result_check_value_wrong:
      return message::result_check_value_wrong(result.check.expected, result.check.computed);
    case NodediffFailure::list_read_failed:
      return std::string(message::list_read_failed);
    case NodediffFailure::diff_read_failed:
      return std::string(message::diff_read_failed);
    case NodediffFailure::write_failed:
      return std::string(message::new_list_write_failed);
  }
  return {};
}
