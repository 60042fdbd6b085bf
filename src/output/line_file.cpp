#include "output/line_file.h"

#include "output/output_file.h"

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
  return write_text_file(path, content, console, platform::real_file_system());
}

bool write_text_file(const std::string& path, const std::string& text, const Console& console,
                     const platform::FileSystem& files) {
  console.out("erstelle Datei: " + path + "\n");
  OutputFile file;
  const bool written = !path.empty() && begin_output_file(file, files, path) &&
                       append_to_output_file(file, text) && commit_output_file(file);
  if (!written) {
    console.err("FEHLER: Fehler beim Schreiben von " + path + "\n");
    return false;
  }
  return true;
}
