#include "output/mailer_listing.h"

#include "output/secret_mask.h"
#include "text/primitives.h"
#include "text/text_reader.h"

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
  while (read_text_line(reader, line)) {
    if (!is_skipped_line(line)) {
      console.out(mask_secrets(line));
    }
  }
  const bool complete = !ended_in_read_error(reader);
  close_text_file(reader);
  if (!complete) {
    console.out("Fehler beim Lesen\n");
  }
  return complete;
}
