// Fuzzes applying a nodediff: the input is an options byte, then the old
// list, a NUL byte and the diff. The options say whether the result's check
// value is verified and in which block sizes the two files are read. The
// applier must agree with the literal reference on whether and where the
// diff fails, and produce the reference's new list byte for byte, with the
// check outcome of the bytes it handed on. Read once more with a read
// failure in the list, in the diff, or with a sink that refuses part-way,
// it must either report that failure or not have needed what failed and
// give the same result.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "nodelist/nodediff.h"
#include "tests/support/plain_nodediff.h"
#include "tests/support/plain_nodelist_check.h"
#include "tests/support/string_source.h"

namespace {

using test_support::StringSink;
using test_support::StringSource;

std::vector<std::size_t> block_sizes(unsigned choice) {
  switch (choice & 7) {
    case 0:
      return {};
    case 1:
      return {1};
    case 2:
      return {2, 3};
    case 3:
      return {7};
    case 4:
      return {16, 1};
    case 5:
      return {64};
    case 6:
      return {1000};
    default:
      return {5, 300, 1};
  }
}

struct Run {
  NodediffResult result;
  std::string bytes;
};

Run run(std::string_view list, std::string_view diff, unsigned options,
        std::size_t list_fails_at = std::string_view::npos,
        std::size_t diff_fails_at = std::string_view::npos,
        std::size_t refuse_beyond = std::string::npos) {
  StringSource list_source{list, block_sizes(options >> 1), list_fails_at};
  StringSource diff_source{diff, block_sizes(options >> 4), diff_fails_at};
  StringSink sink;
  sink.refuse_beyond = refuse_beyond;
  Run out;
  out.result = apply_nodediff(list_source, diff_source, sink, (options & 1) != 0);
  out.bytes = sink.bytes;
  return out;
}

bool same(const Run& a, const Run& b) {
  return a.result.failure == b.result.failure && a.result.diff_line == b.result.diff_line &&
         (a.result.failure != NodediffFailure::none || a.bytes == b.bytes);
}

bool is_command_failure(NodediffFailure failure) {
  return failure == NodediffFailure::command_line_too_short ||
         failure == NodediffFailure::unknown_command ||
         failure == NodediffFailure::count_out_of_range ||
         failure == NodediffFailure::count_past_end_of_list ||
         failure == NodediffFailure::added_lines_missing;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const unsigned options = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = rest.find('\0');
  const std::string_view list = rest.substr(0, split);
  const std::string_view diff =
      split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
  const std::string input(rest);

  const Run got = run(list, diff, options);
  const test_support::PlainNodediff want =
      test_support::plain_apply_nodediff(list, diff, (options & 1) != 0);
  fuzz::check(got.result.failure == want.failure, "fails as the reference does", input);
  if (is_command_failure(want.failure)) {
    fuzz::check(got.result.diff_line == want.diff_line, "fails at the reference's line", input);
  }
  if (want.failure == NodediffFailure::none) {
    fuzz::check(got.bytes == want.new_list, "the reference's new list", input);
  }
  if (got.result.failure == NodediffFailure::none ||
      got.result.failure == NodediffFailure::result_without_header ||
      got.result.failure == NodediffFailure::result_check_value_wrong) {
    const NodelistCheckOutcome check = test_support::plain_nodelist_check(got.bytes);
    fuzz::check(got.result.check.has_header == check.has_header &&
                    got.result.check.expected == check.expected &&
                    got.result.check.computed == check.computed,
                "the check of the bytes handed on", input);
  }

  const std::size_t point = fuzz::failure_point(data, size);
  const Run list_failing = run(list, diff, options, point % (list.size() + 1));
  fuzz::check(
      list_failing.result.failure == NodediffFailure::list_read_failed || same(list_failing, got),
      "a read failure in the list is reported", input);
  const Run diff_failing =
      run(list, diff, options, std::string_view::npos, point % (diff.size() + 1));
  fuzz::check(
      diff_failing.result.failure == NodediffFailure::diff_read_failed || same(diff_failing, got),
      "a read failure in the diff is reported", input);
  const Run refused = run(list, diff, options, std::string_view::npos, std::string_view::npos,
                          point % (got.bytes.size() + 1));
  fuzz::check(refused.result.failure == NodediffFailure::write_failed || same(refused, got),
              "a refused write is reported", input);
  return 0;
}
