#include "config/settings.h"

#include "text/messages.h"
#include "text/primitives.h"

namespace {

// Stores `line` into every keyword's field that the line names. The first
// test lowercases the line in place, so every stored line is lowercase.
void store_keyword_line(std::string& line, Settings& s) {
  struct Keyword {
    const char* word;
    std::string Settings::*field;
  };
  static const Keyword keywords[] = {
      {"nodelist", &Settings::nodelist},
      {"nodescan", &Settings::nodescan},
      {"binkdconf", &Settings::binkdconf},
      {"binkdout", &Settings::binkdout},
      {"default_zone", &Settings::default_zone},
      {"itrackroutingfile", &Settings::itrackroutingfile},
      {"domainname", &Settings::domainname},
      {"binkdhosts", &Settings::binkdhosts},
      {"binkdstar", &Settings::binkdstar},
  };
  for (const Keyword& k : keywords) {
    if (lower_contains(line, k.word)) {
      s.*k.field = line;
    }
  }
}

// Splits the nodescan line into the wanted flags, dropping every word that
// holds the keyword itself. Afterwards the line reads only up to the end of
// its first word, as the split leaves it.
void extract_flags(Settings& s, FlagList& flags) {
  std::vector<TextSpan> fields;
  split_fields(s.nodescan, "\n\t ", fields);
  for (TextSpan field : fields) {
    if (!lower_contains(field, "nodescan")) {
      flags.emplace_back(field.view());
    }
  }
  const std::size_t end_of_first =
      fields.empty()
          ? 0
          : static_cast<std::size_t>(fields[0].data - s.nodescan.data()) + fields[0].size;
  s.nodescan.resize(end_of_first);
}

}  // namespace

bool read_settings(TextReader& reader, Settings& settings, FlagList& flags) {
  settings = Settings{};
  flags.clear();
  std::string line;
  while (read_text_line(reader, line)) {
    if (!is_skipped_line(line)) {
      store_keyword_line(line, settings);
    }
  }
  settings.nodelist = second_word(settings.nodelist);
  settings.binkdconf = second_word(settings.binkdconf);
  extract_flags(settings, flags);
  settings.work_binkdconf = settings.binkdconf.size() > 1 ? 1 : 0;
  settings.domainname = second_word(settings.domainname);
  settings.binkdout = second_word(settings.binkdout);
  settings.itrackroutingfile = second_word(settings.itrackroutingfile);
  settings.default_zone = second_word(settings.default_zone);
  settings.work_itrack = settings.itrackroutingfile.size() > 1 ? 1 : 0;
  settings.binkdhosts = second_word(settings.binkdhosts);
  // FTS-5001 defines the nodelist's Internet flags; "fts1038", after the
  // standard of INO4 alone, is the earlier name of the mode.
  settings.work_binkp_hosts =
      settings.binkdhosts == "fts5001" || settings.binkdhosts == "fts1038" ? 1 : 0;
  settings.binkdstar = second_word(settings.binkdstar);
  settings.work_binkd_star = settings.binkdstar == "on" ? 1 : 0;
  return !ended_in_read_error(reader);
}

LoadResult load_settings(const std::string& path, Settings& settings, FlagList& flags,
                         const Console& console) {
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err(message::config_cannot_be_opened(path));
    return LoadResult::cannot_open;
  }
  const bool complete = read_settings(reader, settings, flags);
  close_text_file(reader);
  if (!complete) {
    console.err(message::read_error);
    return LoadResult::read_error;
  }
  return LoadResult::loaded;
}
