#include "config/settings.h"

#include "text/messages.h"
#include "text/primitives.h"

namespace {

// Stores `line` into every keyword's field that the line names, noting the
// keywords in `read`. The first test lowercases the line in place, so
// every stored line is lowercase.
void store_keyword_line(std::string& line, Settings& s, ConfigLineRead& read) {
  for (std::size_t k = 0; k < config_keyword_count; ++k) {
    if (lower_contains(line, config_keywords[k].word)) {
      s.*config_keywords[k].field = line;
      read.keywords.push_back(k);
    }
  }
}

// Takes the wanted flags out of the nodescan line (lowercase, as every
// stored line). Afterwards the line reads only up to the end of its first
// word.
void extract_flags(Settings& s, FlagList& flags) {
  append_nodescan_flags(s.nodescan, flags);
  const std::string_view first =
      field_from(s.nodescan, 0, [](char c) { return c == '\n' || c == '\t' || c == ' '; });
  s.nodescan.resize(first.empty() ? 0 : end_within(s.nodescan, first));
}

// The value of a keyword's line: its second word.
void keep_value(std::string& line) {
  line = std::string(second_word(line));
}

}  // namespace

void append_nodescan_flags(std::string_view line, FlagList& flags) {
  std::vector<std::string_view> fields;
  split_fields(line, "\n\t ", fields);
  for (const std::string_view field : fields) {
    if (!contains(field, "nodescan")) {
      flags.emplace_back(field);
    }
  }
}

bool read_settings(TextReader& reader, Settings& settings, FlagList& flags,
                   ConfigLineWatcher watcher) {
  settings = Settings{};
  flags.clear();
  std::string line;
  std::string as_read;
  ConfigLineRead read;
  while (read_text_line(reader, line)) {
    if (watcher) {
      as_read = line;
    }
    read.skipped = is_skipped_line(line);
    read.keywords.clear();
    if (!read.skipped) {
      store_keyword_line(line, settings, read);
    }
    if (watcher) {
      read.text = as_read;
      read.lowered = read.skipped ? std::string_view() : std::string_view(line);
      watcher(read);
    }
  }
  keep_value(settings.nodelist);
  keep_value(settings.binkdconf);
  extract_flags(settings, flags);
  // A value of one character (such as "-" or "0") keeps the keyword and
  // names no file: it switches the listing, and below the routing file, off.
  settings.work_binkdconf = settings.binkdconf.size() > 1 ? 1 : 0;
  keep_value(settings.domainname);
  keep_value(settings.binkdout);
  keep_value(settings.itrackroutingfile);
  keep_value(settings.default_zone);
  settings.work_itrack = settings.itrackroutingfile.size() > 1 ? 1 : 0;
  keep_value(settings.binkdhosts);
  // FTS-5001 defines the nodelist's Internet flags; "fts1038", after the
  // standard of INO4 alone, is the earlier name of the mode.
  settings.binkp_host_rules = settings.binkdhosts == "fts5001" || settings.binkdhosts == "fts1038";
  keep_value(settings.binkdstar);
  settings.star_for_missing_address = settings.binkdstar == "on";
  keep_value(settings.crccheck);
  settings.verify_check_value = settings.crccheck != "off";
  // "on" takes the distributed diffs, NODEDIFF.nnn; an othernet names its
  // own, and its word is given instead.
  keep_value(settings.nodediffs);
  if (settings.nodediffs == "on") {
    settings.nodediff_word = "nodediff";
  } else if (settings.nodediffs != "off") {
    settings.nodediff_word = settings.nodediffs;
  }
  return !ended_in_read_error(reader);
}

LoadResult load_settings(const std::string& path, Settings& settings, FlagList& flags,
                         const Console& console, ConfigLineWatcher watcher) {
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err(message::config_cannot_be_opened(path));
    console.err(message::reason(reader.failure));
    return LoadResult::cannot_open;
  }
  const bool complete = read_settings(reader, settings, flags, watcher);
  close_text_file(reader);
  if (!complete) {
    console.err(message::read_error);
    console.err(message::reason(reader.failure));
    return LoadResult::read_error;
  }
  return LoadResult::loaded;
}
