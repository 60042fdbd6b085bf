// Every text Nodemill shows on the console, each under a name, in the order
// a run can show them. The modules print them where they are; only the
// wording lives here. The texts are German and exact to the byte: several
// end without a line feed, two spellings of "oeffnen" and of "Fehler beim
// Lesen" differ in letter case, and the statistic's first line has a blank
// before its line feed.
#pragma once

#include <cstdint>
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

// Why the locator found none: the texts of the reason line after it. DIR
// is the directory searched, WORD what a candidate's name contains.
namespace locator_reason {
constexpr std::string_view no_setting = "die Konfiguration nennt keine Nodeliste (Zeile nodelist)";
inline std::string no_directory(std::string_view setting) {
  return joined({"der Pfad ", setting, " nennt kein Verzeichnis"});
}
inline std::string directory_missing(std::string_view directory) {
  return joined({"Verzeichnis ", directory, " existiert nicht"});
}
inline std::string directory_not_listed(std::string_view directory, std::string_view system_text) {
  return joined({"Verzeichnis ", directory, " kann nicht gelesen werden: ", system_text});
}
inline std::string no_name_contains(std::string_view directory, std::string_view word) {
  return joined({"im Verzeichnis ", directory, " hat kein Eintrag \"", word, "\" im Namen"});
}
// YEARS_FOUND and YEARS_TRIED are lists such as "2026, 2025, 2023".
inline std::string none_of_the_years(std::string_view directory, std::string_view word,
                                     std::string_view years_found, std::string_view years_tried) {
  return joined({"im Verzeichnis ", directory, " gibt es Eintraege mit \"", word,
                 "\" im Namen nur aus den Jahren ", years_found, ", gesucht wurden ", years_tried});
}
// The year's candidates were all ZIP archives, and none gave a nodelist
// (each failure was reported above).
inline std::string no_archive_gave_a_list(std::string_view directory, std::string_view word,
                                          int year) {
  return joined({"im Verzeichnis ", directory, " gibt es aus dem Jahr ", std::to_string(year),
                 " nur Archive mit \"", word, "\" im Namen, und keines ergab eine Nodeliste"});
}
// The same, but an archive's list could not be written (the failure was
// reported above): the archives are not said to hold nothing.
inline std::string archive_list_not_written(std::string_view directory, std::string_view word,
                                            int year) {
  return joined({"im Verzeichnis ", directory, " gibt es aus dem Jahr ", std::to_string(year),
                 " nur Archive mit \"", word,
                 "\" im Namen, und die entpackte Nodeliste konnte nicht geschrieben werden"});
}
}  // namespace locator_reason

// Why an input file cannot be opened where the program refuses it itself:
// it is no regular file, and reading it could wait or never end.
namespace input_reason {
constexpr std::string_view device = "keine regulaere Datei, sondern ein Geraet";
constexpr std::string_view pipe = "keine regulaere Datei, sondern eine Pipe";
constexpr std::string_view socket = "keine regulaere Datei, sondern ein Socket";
constexpr std::string_view not_regular = "keine regulaere Datei";
}  // namespace input_reason

// Applying a nodediff to the nodelist; the failure goes to standard error,
// followed by a reason line (below) with one of the texts after it. A
// nodediff's line is named by its number.
inline std::string applying_nodediff(std::string_view diff_path, std::string_view list_path) {
  return joined({"Wende ", diff_path, " auf ", list_path, " an\n"});
}
inline std::string nodediff_does_not_fit(std::string_view diff_path, std::string_view list_path) {
  return joined({"FEHLER: NODEDIFF ", diff_path, " passt nicht zu ", list_path, "\n"});
}
// A nodediff later than the list converted that no list here takes: a gap
// in the chain, or a diff that arrived empty or damaged.
inline std::string nodediff_fits_no_list(std::string_view diff_path) {
  return joined({"FEHLER: NODEDIFF ", diff_path, " passt zu keiner Nodeliste\n"});
}
constexpr std::string_view line_one_fits_no_list =
    "Zeile 1 des Nodediffs ist Zeile 1 keiner Nodeliste hier";
// A nodediff or a nodelist that cannot be read while the diffs are
// applied, or their directory that cannot be listed (standard error).
inline std::string cannot_be_read(std::string_view path) {
  return joined({"FEHLER: Fehler beim Lesen von ", path, "\n"});
}
inline std::string nodediff_line(std::size_t line) {
  return joined({"Zeile ", std::to_string(line), " des Nodediffs"});
}
inline std::string list_without_first_line(std::size_t longest) {
  return joined({"die Nodeliste ist leer, oder ihre Zeile 1 ist laenger als ",
                 std::to_string(longest), " Zeichen"});
}
inline std::string diff_without_first_line(std::size_t longest) {
  return joined({"der Nodediff ist leer, oder seine Zeile 1 ist laenger als ",
                 std::to_string(longest), " Zeichen"});
}
constexpr std::string_view diff_for_another_list =
    "Zeile 1 des Nodediffs ist nicht Zeile 1 der Nodeliste";
inline std::string command_line_too_short(std::size_t line) {
  return joined({nodediff_line(line), " ist zu kurz fuer einen Befehl"});
}
inline std::string unknown_command(std::size_t line) {
  return joined({nodediff_line(line), ": unbekannter Befehl (erwartet A, C oder D mit Anzahl)"});
}
inline std::string count_out_of_range(std::size_t line) {
  return joined({nodediff_line(line), ": Anzahl nicht zwischen 1 und 32767"});
}
inline std::string count_past_end_of_list(std::size_t line, char command, int count) {
  return joined({nodediff_line(line), ": ", std::string_view(&command, 1), std::to_string(count),
                 " reicht ueber das Ende der Nodeliste hinaus"});
}
inline std::string added_lines_missing(std::size_t line, int count, int found) {
  return joined({nodediff_line(line), ": A", std::to_string(count), " verlangt ",
                 std::to_string(count), " Zeilen, der Nodediff endet nach ",
                 std::to_string(found)});
}
constexpr std::string_view result_without_lines = "das Ergebnis enthaelt keine Zeile";
constexpr std::string_view result_without_header =
    "das Ergebnis hat keine Kopfzeile mit Pruefsumme";
// A check value as five digits, leading zeros included.
inline std::string five_digits(unsigned value) {
  const std::string digits = std::to_string(value);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}
inline std::string result_check_value_wrong(unsigned expected, unsigned computed) {
  return joined({"Pruefsumme des Ergebnisses falsch: erwartet ", five_digits(expected),
                 ", berechnet ", five_digits(computed)});
}
constexpr std::string_view list_read_failed = "Fehler beim Lesen der Nodeliste";
constexpr std::string_view diff_read_failed = "Fehler beim Lesen des Nodediffs";
constexpr std::string_view new_list_write_failed = "Fehler beim Schreiben der neuen Nodeliste";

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

// The line after a failure's message that says why it failed.
inline std::string reason(std::string_view why) {
  return joined({"Grund: ", why, "\n"});
}

// Another run writes an output file, and went on longer than this one
// waited (standard error).
inline std::string written_by_another_run(std::string_view path) {
  return joined({"FEHLER: ", path, " wird von einem anderen Lauf geschrieben\n"});
}
// Why: another run held the lock of the file's directory for the whole
// wait; the process that held it, where the system tells (0: it does not).
inline std::string lock_held_too_long(int seconds, long holder) {
  return joined({"ein anderer Lauf", holder > 0 ? " (Prozess " + std::to_string(holder) + ")" : "",
                 " hielt die Sperre des Verzeichnisses ", std::to_string(seconds),
                 " Sekunden lang"});
}
// A file of a run that was written completely but not put in place,
// because the run's other output file could not be written: the two files
// always come from one run (standard error, with a reason line).
inline std::string not_replaced(std::string_view path) {
  return joined({"FEHLER: ", path, " wird nicht ersetzt\n"});
}
inline std::string other_file_not_written(std::string_view other_path) {
  return joined(
      {other_path, " konnte nicht geschrieben werden, und beide Dateien kommen aus einem Lauf"});
}
// Why an output file cannot be replaced where the system gives no reason.
constexpr std::string_view not_a_regular_file = "keine gewoehnliche Datei";

// The run ran out of memory (standard error, and the run ends).
constexpr std::string_view out_of_memory = "FEHLER: nicht genug Speicher\n";

// The nodelist's check value does not match (standard error, after the
// scan, instead of the output files).
inline std::string check_value_wrong(std::string_view path, unsigned expected, unsigned computed) {
  return joined({"FEHLER: Pruefsumme falsch in ", path, ": erwartet ", five_digits(expected),
                 ", berechnet ", five_digits(computed), "\n"});
}

// The nodelist carries no check value while the check is on (standard
// error, after the scan, instead of the output files), and why: the text
// of the reason line that follows.
inline std::string check_value_missing(std::string_view path) {
  return joined({"FEHLER: keine Pruefsumme in ", path, "\n"});
}
namespace missing_value_reason {
constexpr std::string_view empty = "die Datei ist leer";
constexpr std::string_view cut_in_first_line =
    "die Datei endet in Zeile 1, vor der Pruefsumme (abgeschnitten)";
constexpr std::string_view not_a_header =
    "Zeile 1 ist keine Kopfzeile einer Nodeliste (sie beginnt nicht mit \";A\")";
constexpr std::string_view no_value_at_end =
    "Zeile 1 endet nicht mit einem Doppelpunkt und einer Pruefsumme von 0 bis 65535";
}  // namespace missing_value_reason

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

// Zipped nodelists and nodediffs (standard output: the unpacking; standard
// error: an archive that cannot be read, and the reason on the next line).
inline std::string unpacking(std::string_view archive_path) {
  return joined({"Entpacke ", archive_path, "\n"});
}
inline std::string archive_cannot_be_read(std::string_view archive_path) {
  return joined({"FEHLER: Archiv ", archive_path, " kann nicht gelesen werden\n"});
}
// Why an archive cannot be read: the texts of the Grund line. NAME is the
// file's name as it stands in the archive, shown with odd bytes escaped.
namespace zip_reason {
constexpr std::string_view not_an_archive =
    "kein ZIP-Archiv (kein Ende eines zentralen Verzeichnisses gefunden)";
constexpr std::string_view split_archive = "mehrteiliges ZIP-Archiv";
constexpr std::string_view zip64 = "ZIP64-Archiv";
constexpr std::string_view directory_outside = "zentrales Verzeichnis liegt ausserhalb der Datei";
constexpr std::string_view directory_damaged = "zentrales Verzeichnis ist beschaedigt";
constexpr std::string_view file_shrank = "Archiv ist beim Lesen kuerzer geworden";
constexpr std::string_view out_of_memory = "nicht genug Speicher zum Entpacken";
constexpr std::string_view changed_while_read = "Archiv wurde waehrend des Laufs veraendert";
inline std::string file_count(std::uint64_t count) {
  return joined({"Archiv enthaelt ", std::to_string(count), " Dateien statt einer"});
}
inline std::string encrypted(std::string_view name) {
  return joined({"Datei ", name, " ist verschluesselt"});
}
inline std::string unknown_method(std::string_view name, int method) {
  return joined({"Datei ", name, " ist mit Methode ", std::to_string(method),
                 " gepackt (gelesen werden nur 0 und 8)"});
}
inline std::string stated_too_large(std::string_view name, std::uint32_t size, std::uint32_t most) {
  return joined({"Datei ", name, " ist laut Archiv ", std::to_string(size),
                 " Bytes gross (hoechstens ", std::to_string(most), ")"});
}
inline std::string stored_sizes_differ(std::string_view name) {
  return joined({"Datei ", name, " ist ungepackt, nennt aber zwei verschiedene Groessen"});
}
inline std::string local_header_outside(std::string_view name) {
  return joined({"lokaler Kopf von ", name, " liegt ausserhalb der Datei"});
}
inline std::string local_header_differs(std::string_view name) {
  return joined({"lokaler Kopf von ", name, " passt nicht zum zentralen Verzeichnis"});
}
inline std::string data_outside(std::string_view name) {
  return joined({"Daten von ", name, " liegen ausserhalb der Datei"});
}
inline std::string descriptor_differs(std::string_view name) {
  return joined({"Datenbeschreibung von ", name, " passt nicht zum zentralen Verzeichnis"});
}
inline std::string does_not_inflate(std::string_view name) {
  return joined({"Daten von ", name, " lassen sich nicht entpacken"});
}
inline std::string data_cut_short(std::string_view name) {
  return joined({"Daten von ", name, " enden vorzeitig"});
}
inline std::string data_after_end(std::string_view name) {
  return joined({"nach den gepackten Daten von ", name, " folgen weitere Bytes"});
}
inline std::string more_than_stated(std::string_view name, std::uint32_t size) {
  return joined(
      {"Datei ", name, " ergibt mehr als die angegebenen ", std::to_string(size), " Bytes"});
}
inline std::string size_differs(std::string_view name, std::uint64_t made, std::uint32_t size) {
  return joined({"Datei ", name, " ergibt ", std::to_string(made), " statt der angegebenen ",
                 std::to_string(size), " Bytes"});
}
inline std::string crc_differs(std::string_view name, std::string_view stated,
                               std::string_view computed) {
  return joined({"CRC-32 von ", name, " falsch: erwartet ", stated, ", berechnet ", computed});
}
// The nodelist in a sound archive is damaged: its check value is wrong,
// or it has none (REASON: why, as for a plain list).
inline std::string list_check_value_wrong(std::string_view name, unsigned expected,
                                          unsigned computed) {
  return joined({"Pruefsumme von ", name, " falsch: erwartet ", five_digits(expected),
                 ", berechnet ", five_digits(computed)});
}
inline std::string list_without_check_value(std::string_view name, std::string_view reason) {
  return joined({"keine Pruefsumme in ", name, ": ", reason});
}
inline std::string read_failed(std::string_view system_text) {
  return joined({"Lesefehler: ", system_text});
}
inline std::string wrong_name(std::string_view name, std::string_view base_name, int digits) {
  const char tens = static_cast<char>('0' + digits / 10);
  const char ones = static_cast<char>('0' + digits % 10);
  return joined({"Datei im Archiv heisst ", name, ", erwartet ", base_name, ".?",
                 std::string_view(&tens, 1), std::string_view(&ones, 1)});
}
}  // namespace zip_reason

// The options, after the usage text, in the answer to --help.
constexpr std::string_view help_options =
    "\n"
    "\n"
    "Optionen:\n"
    "  --check Config  zeigt, wie ein Lauf Config liest, welche Nodeliste er\n"
    "                  umwandeln und welche Dateien er schreiben wuerde; schreibt\n"
    "                  nichts (Status 0: ein Lauf wandelt eine Liste um; 1: Config\n"
    "                  nicht lesbar; 2: eine Ausgabedatei nicht schreibbar; 5: keine\n"
    "                  oder eine beschaedigte Nodeliste)\n"
    "  --version       zeigt die Version\n"
    "  --help          zeigt diesen Text\n"
    "\n"
    "Alles Weitere: man nodemill\n";

// Nodemill --check: how a run would read the configuration, and what it
// would find and write. Every text goes to standard output.
namespace check {
inline std::string heading(std::string_view path) {
  return joined({"Konfiguration ", path, ", Zeile fuer Zeile, wie ein Lauf sie liest:\n"});
}
inline std::string line_label(int number, int piece) {
  return piece <= 1
             ? joined({"Zeile ", std::to_string(number), ": "})
             : joined({"Zeile ", std::to_string(number), ", Teil ", std::to_string(piece), ": "});
}
constexpr std::string_view empty_line = "leer\n";
inline std::string comment(char mark, std::size_t column) {
  return joined({"Kommentar, wegen '", std::string_view(&mark, 1), "' an Stelle ",
                 std::to_string(column), "\n"});
}
constexpr std::string_view no_keyword = "kein Schluesselwort\n";
inline std::string sets(std::string_view keyword, std::string_view value) {
  return value.empty() ? joined({"setzt ", keyword, " auf nichts (kein zweites Wort)\n"})
                       : joined({"setzt ", keyword, " auf ", value, "\n"});
}
inline std::string sets_flags(std::string_view flags) {
  return flags.empty() ? std::string("setzt nodescan ohne Flags\n")
                       : joined({"setzt nodescan auf die Flags ", flags, "\n"});
}
// The notes below a line, indented.
inline std::string keyword_in_text(std::string_view keyword) {
  return joined({"  ", keyword, " steht im Text der Zeile, nicht als ihr erstes Wort\n"});
}
inline std::string replaces(std::string_view keyword, int earlier_line) {
  return joined({"  ersetzt ", keyword, " aus Zeile ", std::to_string(earlier_line), "\n"});
}
inline std::string lowercased(std::string_view as_written) {
  return joined({"  kleingeschrieben; in der Datei steht ", as_written, "\n"});
}
inline std::string not_read(std::string_view rest) {
  return joined({"  nicht gelesen: ", rest, " (ein Wert endet am ersten Leerzeichen oder Tab)\n"});
}
inline std::string unknown_value(std::string_view keyword, std::string_view known,
                                 std::string_view value) {
  return joined({"  Achtung: ein Lauf kennt fuer ", keyword, " nur ", known, "; ", value,
                 " wirkt wie nicht gesetzt\n"});
}
constexpr std::string_view equals_sign =
    "  Achtung: der Wert ist das Gleichheitszeichen; Schluesselwort und Wert trennt nur ein "
    "Leerzeichen\n";
inline std::string contains_keyword(std::string_view word, std::string_view keyword) {
  return joined({"  Achtung: ", word, " enthaelt das Schluesselwort ", keyword,
                 ", das hier nicht gelesen wird\n"});
}
inline std::string looks_like(std::string_view word, std::string_view keyword) {
  return joined(
      {"  Achtung: ", word, " aehnelt dem Schluesselwort ", keyword, ", ist es aber nicht\n"});
}
inline std::string bytes_outside_ascii(std::string_view hex) {
  return joined({"  Achtung: der Wert enthaelt Bytes ausserhalb ASCII: ", hex, "\n"});
}
constexpr std::string_view ansi_code_page =
    "  unter Windows werden Pfade in der ANSI-Codepage gelesen: in UTF-8 gespeichert nennt "
    "dieser Wert eine andere Datei\n";
inline std::string long_line(std::size_t most) {
  return joined({"  Achtung: die Zeile ist laenger als ", std::to_string(most),
                 " Zeichen und wird als mehrere Zeilen gelesen\n"});
}
constexpr std::string_view utf16_mark =
    "  Achtung: die Datei beginnt mit der Byte-Order-Mark von UTF-16; ein Lauf liest sie als "
    "einzelne Bytes und findet kaum ein Schluesselwort (als ANSI oder UTF-8 speichern)\n";
inline std::string read_error(std::string_view path) {
  return joined({"FEHLER: Fehler beim Lesen von ", path, "\n"});
}

constexpr std::string_view settings_heading = "\nEinstellungen, mit denen ein Lauf arbeitet:\n";
inline std::string setting(std::string_view keyword, std::string_view value,
                           std::string_view effect) {
  return joined({"  ", keyword, ": ", value.empty() ? std::string_view("nicht gesetzt") : value,
                 effect.empty() ? std::string_view() : std::string_view(" ("), effect,
                 effect.empty() ? std::string_view() : std::string_view(")"), "\n"});
}
constexpr std::string_view effect_listing =
    "die binkd-Konfiguration wird aufgelistet, keine Node-Zeilen geschrieben";
constexpr std::string_view effect_binkp_hosts = "Node-Zeilen nach den Regeln des binkp-Host-Modus";
constexpr std::string_view effect_usual_hosts = "Node-Zeilen auf die uebliche Weise";
constexpr std::string_view effect_star_on = "ohne Adresse erhaelt ein binkp-Node den Host *";
constexpr std::string_view effect_star_unused = "wirkt nur mit binkdhosts fts5001";
constexpr std::string_view effect_check_on = "die Pruefsumme der Nodeliste wird verglichen";
constexpr std::string_view effect_check_off = "die Pruefsumme der Nodeliste wird nicht verglichen";
inline std::string effect_diffs(std::string_view word) {
  return joined({"Nodediffs, deren Name ", word, " enthaelt, werden angewandt"});
}
constexpr std::string_view effect_no_diffs = "keine Nodediffs";

constexpr std::string_view nodelist_heading = "\nNodeliste:\n";
inline std::string would_convert(std::string_view path) {
  return joined({"  ein Lauf wandelt ", path, " um\n"});
}
inline std::string would_unpack(std::string_view archive, std::string_view target) {
  return joined({"  ein Lauf entpackt zuerst ", archive, " nach ", target, "\n"});
}
inline std::string else_unpack(std::string_view archive) {
  return joined({"  (gelingt das nicht: ", archive, ")\n"});
}
inline std::string unreadable_archive(std::string_view archive, std::string_view why) {
  return joined({"  Archiv ", archive,
                 " kann nicht gelesen werden; ein Lauf meldet das und endet "
                 "mit Status 5\n  Grund: ",
                 why, "\n"});
}
inline std::string would_unpack_diff(std::string_view archive) {
  return joined({"  ein Lauf entpackt zuerst den Nodediff ", archive,
                 " (was er enthaelt, kann die Kette verlaengern)\n"});
}
constexpr std::string_view diffs_heading =
    "  ein Lauf wendet die Nodediffs an, in dieser Reihenfolge:\n";
inline std::string diff_step(std::string_view diff, std::string_view list, std::string_view made) {
  return joined({"    ", diff, " auf ", list, " ergibt ", made, "\n"});
}
inline std::string diff_step_done(std::string_view diff, std::string_view made) {
  return joined({"    ", made, " ist schon da (aus ", diff, ")\n"});
}
constexpr std::string_view no_diff_applies = "  kein Nodediff passt zur Liste\n";
constexpr std::string_view list_not_there_yet =
    "die Liste wird erst entpackt; ihre Nodediffs sucht erst ein Lauf\n";
inline std::string indented(std::string_view lines) {
  std::string out;
  std::size_t from = 0;
  while (from < lines.size()) {
    const std::size_t end = lines.find('\n', from);
    const std::size_t stop = end == std::string_view::npos ? lines.size() : end + 1;
    append_pieces(out, {"  ", lines.substr(from, stop - from)});
    from = stop;
  }
  return out;
}
inline std::string none_found(std::string_view why) {
  return joined({"  ein Lauf findet keine Nodeliste: Fehler, keine Nodeliste gefunden!\n  Grund: ",
                 why, "\n"});
}
inline std::string value_holds(std::string_view path, unsigned value) {
  return joined({"  Pruefsumme von ", path, ": erwartet ", five_digits(value), ", berechnet ",
                 five_digits(value), ", stimmt\n"});
}
inline std::string value_wrong(std::string_view path, unsigned expected, unsigned computed) {
  return joined({"  Pruefsumme von ", path, ": erwartet ", five_digits(expected), ", berechnet ",
                 five_digits(computed), ", FALSCH\n"});
}
constexpr std::string_view value_wrong_refused =
    "  ein Lauf schreibt daraus keine Datei (Status 5)\n";
constexpr std::string_view value_wrong_ignored =
    "  crccheck off: ein Lauf vergleicht sie nicht und wandelt die Liste trotzdem um\n";
inline std::string no_check_value(std::string_view path) {
  return joined({"  ", path, " traegt keine Pruefsumme in ihrer ersten Zeile\n"});
}
inline std::string list_unreadable(std::string_view path, std::string_view why) {
  return joined({"  ", path, " kann nicht gelesen werden\n  Grund: ", why, "\n"});
}
inline std::string made_later(std::string_view path, std::string_view from) {
  return joined(
      {"  ", path, " wird erst erstellt; geprueft wird die Liste auf der Platte, ", from, "\n"});
}
inline std::string made_later_unchecked(std::string_view path) {
  return joined({"  ", path, " wird erst erstellt; ihre Pruefsumme prueft erst ein Lauf\n"});
}

constexpr std::string_view outputs_heading = "\nAusgabedateien:\n";
inline std::string output_ready(std::string_view keyword, std::string_view path,
                                std::string_view directory) {
  return joined({"  ", keyword, " ", path, ": Ordner ", directory, " ist da und beschreibbar\n"});
}
inline std::string output_blocked(std::string_view keyword, std::string_view path,
                                  std::string_view why) {
  return joined(
      {"  ", keyword, " ", path, ": kann nicht geschrieben werden\n  Grund: ", why, "\n"});
}
inline std::string output_unset(std::string_view keyword) {
  return joined({"  ", keyword, " nicht gesetzt: ein Lauf kann keine Node-Zeilen schreiben\n"});
}
inline std::string listing_read(std::string_view path) {
  return joined({"  binkdconf ", path, " wird gelesen und aufgelistet\n"});
}
inline std::string listing_unreadable(std::string_view path, std::string_view why) {
  return joined({"  binkdconf ", path, " kann nicht geoeffnet werden\n  Grund: ", why, "\n"});
}
constexpr std::string_view no_routing_file = "  keine Routing-Datei (itrackroutingfile)\n";

inline std::string verdict_converts(std::string_view path) {
  return joined({"\nErgebnis: ein Lauf wuerde ", path, " umwandeln\n"});
}
constexpr std::string_view verdict_outputs =
    "\nErgebnis: ein Lauf wuerde eine Ausgabedatei nicht schreiben koennen (Status 2)\n";
constexpr std::string_view verdict_damaged =
    "\nErgebnis: ein Lauf wuerde mit Status 5 enden (beschaedigte Liste, Archiv oder Nodediff)\n";
constexpr std::string_view verdict_no_list =
    "\nErgebnis: ein Lauf wuerde keine Nodeliste umwandeln (Status 5)\n";
}  // namespace check

// The statistic that closes a run; no line feed after its last line.
inline std::string statistic(int total_entries, int flagged_entries, int valid_entries,
                             int invalid_entries) {
  return joined({std::to_string(total_entries), " - Eintraege gesamt \n",
                 std::to_string(flagged_entries), " - Eintraege mit Flag(s)\n",
                 std::to_string(valid_entries), " - valide Eintraege mit Flag(s)\n",
                 std::to_string(invalid_entries), " - ungueltige Eintraege mit Flag(s)"});
}

}  // namespace message
