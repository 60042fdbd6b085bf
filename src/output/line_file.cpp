/*
 * Completes, renames and flushes output files in separate loops, so that no rename starts before
 * each file is complete. The loops share `failed` and each file's `complete` flag, which decide
 * what is placed and what is discarded. A single file takes the same path as a list of one.
 */
#include "output/line_file.h"

#include "platform/platform.h"
#include "text/messages.h"

namespace {

void report_not_written(const LineFile& line_file, const Console& console) {
  console.err(message::cannot_be_written(line_file.path));
  if (!line_file.file->failure.empty()) {
    console.err(message::reason(line_file.file->failure));
  }
}

}  // namespace

bool commit_and_report_line_file(const std::string& path, OutputFile& file,
                                 const Console& console) {
  return commit_and_report_line_files({{path, &file}}, console);
}

bool commit_and_report_line_files(const std::vector<LineFile>& files, const Console& console) {
  const LineFile* failed = nullptr;  // the first file not written
  for (const LineFile& line_file : files) {
    console.out(message::creating_file(line_file.path));
    if (!complete_output_file(*line_file.file)) {
      report_not_written(line_file, console);
      failed = failed != nullptr ? failed : &line_file;
    }
  }
  std::vector<const LineFile*> placed;
  if (failed == nullptr) {
    platform::hold_stops_during([&files, &failed, &placed, &console]() {
      for (const LineFile& line_file : files) {
        if (!place_output_file(*line_file.file)) {
          report_not_written(line_file, console);
          failed = &line_file;
          // Leaves only the lambda; the files after this one keep `complete` set for the loop
          // below.
          return;
        }
        placed.push_back(&line_file);
      }
    });
  }
  // place_output_file clears `complete` even when it fails, so a file still complete here was
  // never tried and `failed` is set. If A fails to complete and B succeeds, B is discarded and A
  // named.
  for (const LineFile& line_file : files) {
    if (line_file.file->complete) {
      abandon_output_file(*line_file.file);
      console.err(message::not_replaced(line_file.path));
      console.err(message::reason(message::other_file_not_written(failed->path)));
    }
  }
  bool all_flushed = true;
  for (const LineFile* line_file : placed) {
    if (!flush_placed_output_file(*line_file->file)) {
      report_not_written(*line_file, console);
      all_flushed = false;
    }
  }
  return failed == nullptr && all_flushed;
}
