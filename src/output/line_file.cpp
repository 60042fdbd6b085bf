#include "output/line_file.h"

#include "platform/platform.h"

bool write_line_file(const std::string& path, const LineList& lines, const Console& console) {
  std::string content;
  std::size_t size = 0;
  for (const std::string& line : lines) {
    size += line.size();
  }
  content.reserve(size);  // one allocation of the exact size, not a doubling series
  for (const std::string& line : lines) {
    content += line;
  }
  return write_text_file(path, content, console);
}

bool write_text_file(const std::string& path, const std::string& text, const Console& console) {
  console.out("erstelle Datei: " + path + "\n");
  if (path.empty() || !platform::replace_file(path, text)) {
    console.err("FEHLER: Fehler beim Schreiben von " + path + "\n");
    return false;
  }
  return true;
}
