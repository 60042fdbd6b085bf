#include "output/mailer_listing.h"

#include <string>
#include <vector>

#include "output/secret_mask.h"
#include "text/primitives.h"
#include "text/text_reader.h"

namespace {

// Shows the pieces of one line of the binkd configuration. Each piece is
// judged by the comment rule on its own, but the secrets are found in the
// whole line, so that no piece shows a password a longer line holds.
void show_line(const std::vector<std::string>& pieces, const Console& console) {
  std::string whole;
  for (const std::string& piece : pieces) {
    whole += piece;
  }
  const std::vector<SecretRange> secrets = secret_ranges(whole);
  std::size_t offset = 0;
  for (const std::string& piece : pieces) {
    if (!is_skipped_line(piece)) {
      console.out(shown_part(whole, offset, offset + piece.size(), secrets));
    }
    offset += piece.size();
  }
}

}  // namespace

bool list_mailer_config(const Settings& settings, const RunCounters& counters,
                        const Console& console) {
  console.out("Nodes gesamt: " + std::to_string(counters.total_entries) + "\n");
  console.out("Nodes mit Flag " + settings.nodescan + ": " +
              std::to_string(counters.flagged_entries) + "\n");
  console.out("work_binkdconf: " + std::to_string(settings.work_binkdconf) + "\n");
  console.out("path binkdconf: " + settings.binkdconf + "\n");
  TextReader reader;
  if (!open_text_file(settings.binkdconf, reader)) {
    console.out("FEHLER: Fehler beim Oeffnen von " + settings.binkdconf + "\n");
    console.out(settings.binkdconf + " konnte nicht gefunden werden");
    return false;
  }
  std::string line;
  std::vector<std::string> pieces;  // of the line being read
  while (read_text_line(reader, line)) {
    pieces.push_back(line);
    if (!line.empty() && line.back() == '\n') {
      show_line(pieces, console);
      pieces.clear();
    }
  }
  show_line(pieces, console);
  const bool complete = !ended_in_read_error(reader);
  close_text_file(reader);
  if (!complete) {
    console.out("Fehler beim Lesen\n");
  }
  return complete;
}
