// The configuration file: keyword lines naming the nodelist, the wanted
// flags, the output files, the domain text and the way node lines find
// their hosts, whether the nodelist's check value is compared, and whether
// the nodediffs beside the nodelist are applied to it first. Every
// value is lowercase and ends at its first blank or tab.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/console.h"
#include "text/function_ref.h"
#include "text/text_reader.h"

struct Settings {
  std::string nodelist;           // path of the nodelist, without its day number
  std::string nodescan;           // after loading: the text up to the end of its first word
  std::string binkdconf;          // binkd configuration to list instead of writing node lines
  std::string binkdout;           // node-line file to write
  std::string default_zone;       // zone assumed before the nodelist's first Zone line
  std::string itrackroutingfile;  // itrack routing file to write
  std::string domainname;         // appended directly to every address in node lines
  std::string binkdhosts;         // how node lines find their hosts: "fts5001" or today's way
  std::string binkdstar;          // "on": binkd's own DNS lookup for a binkp node without address
  std::string crccheck;           // "off": the nodelist's check value is not compared
  std::string nodediffs;          // "on", or the word of an othernet's diffs: they are applied
  int work_binkdconf = 0;         // 1: list the binkd configuration
  int work_itrack = 0;            // 1: write the routing file
  bool binkp_host_rules = false;  // node lines by the binkp host rules (binkdhosts fts5001)
  bool star_for_missing_address = false;  // the binkp host rules give the host `*` (binkdstar on)
  bool verify_check_value = true;         // a nodelist whose check value is wrong is refused
  // What the names of the nodediffs to apply contain; empty: none is applied.
  std::string nodediff_word;
};

// The wanted nodelist flags, lowercase, in the order of the nodescan line.
using FlagList = std::vector<std::string>;

enum class LoadResult { loaded, cannot_open, read_error };

// The keywords of the configuration, in the order a line is tested for
// them, each with the field its line is stored into.
struct ConfigKeyword {
  std::string_view word;
  std::string Settings::*field;
};
inline constexpr ConfigKeyword config_keywords[] = {
    {"nodelist", &Settings::nodelist},         {"nodescan", &Settings::nodescan},
    {"binkdconf", &Settings::binkdconf},       {"binkdout", &Settings::binkdout},
    {"default_zone", &Settings::default_zone}, {"itrackroutingfile", &Settings::itrackroutingfile},
    {"domainname", &Settings::domainname},     {"binkdhosts", &Settings::binkdhosts},
    {"crccheck", &Settings::crccheck},         {"binkdstar", &Settings::binkdstar},
    {"nodediffs", &Settings::nodediffs},
};
constexpr std::size_t config_keyword_count = sizeof(config_keywords) / sizeof(config_keywords[0]);

// Appends the wanted flags of a (lowercase) nodescan line to `flags`: its
// fields, separated by line feeds, tabs and blanks, but every one that
// holds the keyword itself.
void append_nodescan_flags(std::string_view line, FlagList& flags);

// How the reading took one line, or one piece of a longer line, as it
// went: for Nodemill --check, which shows the operator how the run reads
// the file.
struct ConfigLineRead {
  std::string_view text;  // as read, before lowercasing; its line feed when it has one
  bool skipped = false;   // a semicolon or a percent sign made it a comment
  // The keywords (indices into config_keywords) whose values it set, in
  // that order; a later line can set them again.
  std::vector<std::size_t> keywords;
  std::string_view lowered;  // the line as stored: lowercased (empty when skipped)
};
using ConfigLineWatcher = FunctionRef<void(const ConfigLineRead& line)>;

// Reads the configuration file at `path` into `settings` and `flags`.
// Reports a file that cannot be opened or a read error on the console's
// standard error; the caller ends the run then. A watcher, when given, is
// shown every line as it is read.
LoadResult load_settings(const std::string& path, Settings& settings, FlagList& flags,
                         const Console& console, ConfigLineWatcher watcher = {});

// The reading itself, from a reader that is already open. Returns false
// after a read error.
bool read_settings(TextReader& reader, Settings& settings, FlagList& flags,
                   ConfigLineWatcher watcher = {});
