/*
 * Announces the path before committing, so that line appears even when commit_output_file then
 * fails and the error lines follow.
 */
#include "output/line_file.h"

#include "text/messages.h"

bool finish_line_file(const std::string& path, OutputFile& file, const Console& console) {
  console.out(message::creating_file(path));
  if (!commit_output_file(file)) {
    console.err(message::cannot_be_written(path));
    if (!file.failure.empty()) {
      console.err(message::reason(file.failure));
    }
    return false;
  }
  return true;
}
