#include "output/line_file.h"

#include "text/messages.h"

bool finish_line_file(const std::string& path, OutputFile& file, const Console& console) {
  console.out(message::creating_file(path));
  if (!commit_output_file(file)) {
    console.err(message::cannot_be_written(path));
    return false;
  }
  return true;
}
