#include "output/line_file.h"

#include "output/output_file.h"
#include "text/messages.h"

bool write_text_file(const std::string& path, const std::string& text, const Console& console,
                     const platform::FileSystem& files) {
  console.out(message::creating_file(path));
  OutputFile file;
  const bool written = !path.empty() && begin_output_file(file, files, path) &&
                       append_to_output_file(file, text) && commit_output_file(file);
  if (!written) {
    console.err(message::cannot_be_written(path));
    return false;
  }
  return true;
}
