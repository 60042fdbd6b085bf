// Fuzzes the configuration reader: the input is a configuration file.
// Checks what every configuration must give: lowercase values of one word
// each, flags that are words without the keyword, switches that follow
// the values, and a run cut short by a read error that reads a prefix of
// what the whole file gives. Read once more with Nodemill --check's report
// watching, the file gives the same settings, and the report names every
// piece of every line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_report.h"
#include "config/settings.h"
#include "fuzz/fuzz_input.h"
#include "text/primitives.h"

namespace {

bool is_word(const std::string& text) {
  for (char c : text) {
    if (is_word_separator(c)) {
      return false;
    }
  }
  return true;
}

void check_value(const std::string& value) {
  fuzz::check(value.size() <= max_line_piece, "a value fits one piece of a line");
  fuzz::check(!fuzz::has_upper_case(value), "a value is lowercase");
  fuzz::check(is_word(value), "a value is one word");
  fuzz::check(!fuzz::has_byte(value, '\0'), "a value holds no NUL byte");
}

void check_settings(const Settings& s, const FlagList& flags) {
  for (const std::string* value : {&s.nodelist, &s.binkdconf, &s.binkdout, &s.default_zone,
                                   &s.itrackroutingfile, &s.domainname}) {
    check_value(*value);
  }
  fuzz::check(s.nodescan.size() <= max_line_piece, "nodescan fits one piece of a line");
  fuzz::check(!fuzz::has_upper_case(s.nodescan), "nodescan is lowercase");
  fuzz::check(!fuzz::has_byte(s.nodescan, '\n'), "nodescan ends before its line feed");
  for (const std::string& flag : flags) {
    fuzz::check(!flag.empty(), "a flag is not empty");
    fuzz::check(flag.find_first_of("\n\t ") == std::string::npos, "a flag is one field");
    fuzz::check(!fuzz::has_upper_case(flag), "a flag is lowercase");
    fuzz::check(flag.find("nodescan") == std::string::npos, "the keyword is no flag");
    fuzz::check(!fuzz::has_byte(flag, '\0'), "a flag holds no NUL byte");
  }
  fuzz::check(s.work_binkdconf == (s.binkdconf.size() > 1 ? 1 : 0), "work_binkdconf");
  fuzz::check(s.work_itrack == (s.itrackroutingfile.size() > 1 ? 1 : 0), "work_itrack");
}

bool read_from(fuzz::Source& source, Settings& settings, FlagList& flags,
               ConfigLineWatcher watcher = {}) {
  TextReader reader = fuzz::reader_over(source);
  const bool complete = read_settings(reader, settings, flags, watcher);
  close_text_file(reader);
  return complete;
}

bool same(const Settings& a, const Settings& b) {
  return a.nodelist == b.nodelist && a.nodescan == b.nodescan && a.binkdconf == b.binkdconf &&
         a.binkdout == b.binkdout && a.default_zone == b.default_zone &&
         a.itrackroutingfile == b.itrackroutingfile && a.domainname == b.domainname &&
         a.work_binkdconf == b.work_binkdconf && a.work_itrack == b.work_itrack;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);

  fuzz::Source whole{bytes, size};
  Settings settings;
  FlagList flags;
  fuzz::check(read_from(whole, settings, flags), "a file without read error reads completely");
  check_settings(settings, flags);

  fuzz::Source watched{bytes, size};
  ConfigReport report;
  int pieces = 0;
  const auto watch = [&report, &pieces](const ConfigLineRead& line) {
    ++pieces;
    report_config_line(report, line);
  };
  Settings seen;
  FlagList seen_flags;
  fuzz::check(read_from(watched, seen, seen_flags, watch), "a watched file reads completely");
  fuzz::check(same(seen, settings) && seen_flags == flags, "watching changes no setting");
  int labels = 0;
  for (std::size_t at = 0; (at = report.text.find("\nZeile ", at)) != std::string::npos; ++at) {
    ++labels;
  }
  labels += report.text.rfind("Zeile ", 0) == 0 ? 1 : 0;
  fuzz::check(labels >= pieces, "the report names every piece");
  settings_in_effect(settings, flags);

  fuzz::Source cut{bytes, size};
  cut.fails = true;
  cut.fail_at = fuzz::failure_point(data, size);
  Settings partial;
  FlagList partial_flags;
  const bool complete = read_from(cut, partial, partial_flags);
  check_settings(partial, partial_flags);
  if (complete) {
    // Reading ended at an end-of-file mark before the failing byte.
    fuzz::check(same(partial, settings) && partial_flags == flags,
                "a read that ends before the error reads what the whole file gives");
  }
  return 0;
}
