// Every text Nodemill shows on the console, each under a name, in the order
// a run can show them. The modules print them where they are; only the
// wording lives here. The texts are German and exact to the byte: several
// end without a line feed, two spellings of "oeffnen" and of "Fehler beim
// Lesen" differ in letter case, and the statistic's first line has a blank
// before its line feed.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "text/primitives.h"

namespace message {

inline std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  append_pieces(text, pieces);
  return text;
}

// The program's version is CMake's project version, which the build hands
// to every source as NODEMILL_VERSION, so that it is written only there.
#ifndef NODEMILL_VERSION
#error "NODEMILL_VERSION is set by the build (CMake's project version)"
#endif

// Not exactly one argument, or a configuration that cannot be read; also
// the answer to --help.
constexpr std::string_view usage =
    "Nutzung: Nodemill Config\n"
    "\n"
    "Nodemill scannt die in Config angegebene Nodeliste nach dem\n"
    "angegebenen Schluesselworten.\n"
    "geschrieben von:\n"
    "den Nodemill-Entwicklern\n"
    "Version " NODEMILL_VERSION " , 02.2014";

// The answer to --version.
constexpr std::string_view version = "Nodemill " NODEMILL_VERSION "\n";

// The configuration file (standard error, the usage text follows).
inline std::string config_cannot_be_opened(std::string_view path) {
  return joined({"FEHLER: Fehler beim oeffnen von ", path, "\n"});
}
constexpr std::string_view read_error = "Fehler beim Lesen\n";  // also in the listing

// The nodelist locator found no candidate.
constexpr std::string_view no_nodelist_found = "Fehler, keine Nodeliste gefunden!";

// The nodelist scanner; the two failures go to standard error.
inline std::string scanning_nodelist(std::string_view path) {
  return joined({"Bearbeite ", path, "\n"});
}
inline std::string cannot_be_opened(std::string_view path) {  // also in the listing
  return joined({"FEHLER: Fehler beim Oeffnen von ", path, "\n"});
}
constexpr std::string_view nodelist_read_error = "fehler beim Lesen\n";

// Each output file; the failure goes to standard error.
inline std::string creating_file(std::string_view path) {
  return joined({"erstelle Datei: ", path, "\n"});
}
inline std::string cannot_be_written(std::string_view path) {
  return joined({"FEHLER: Fehler beim Schreiben von ", path, "\n"});
}

// The listing of the binkd configuration: its report, then its lines; a
// file that cannot be opened is reported by cannot_be_opened and this.
inline std::string listing_report(int total_entries, std::string_view nodescan, int flagged_entries,
                                  int work_binkdconf, std::string_view binkdconf) {
  return joined({"Nodes gesamt: ", std::to_string(total_entries), "\n",  //
                 "Nodes mit Flag ", nodescan, ": ", std::to_string(flagged_entries), "\n",
                 "work_binkdconf: ", std::to_string(work_binkdconf), "\n",  //
                 "path binkdconf: ", binkdconf, "\n"});
}
inline std::string listing_not_found(std::string_view binkdconf) {
  return joined({binkdconf, " konnte nicht gefunden werden"});
}

// The statistic that closes a run; no line feed after its last line.
inline std::string statistic(int total_entries, int flagged_entries, int valid_entries,
                             int invalid_entries) {
  return joined({std::to_string(total_entries), " - Eintraege gesamt \n",
                 std::to_string(flagged_entries), " - Eintraege mit Flag(s)\n",
                 std::to_string(valid_entries), " - valide Eintraege mit Flag(s)\n",
                 std::to_string(invalid_entries), " - ungueltige Eintraege mit Flag(s)"});
}

}  // namespace message
