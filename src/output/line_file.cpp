#include "output/line_file.h"

#include "platform/platform.h"
#include "text/messages.h"

bool write_text_file(const std::string& path, const std::string& text, const Console& console) {
  console.out(message::creating_file(path));
  if (path.empty() || !platform::replace_file(path, text)) {
    console.err(message::cannot_be_written(path));
    return false;
  }
  return true;
}
