#include "output/mailer_listing.h"

#include <string>
#include <vector>

#include "output/secret_mask.h"
#include "text/messages.h"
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

bool list_mailer_config(const Settings& settings, const ScanCounts& counts,
                        const Console& console) {
  console.out(message::listing_report(counts.total_entries, settings.nodescan,
                                      counts.flagged_entries, settings.work_binkdconf,
                                      settings.binkdconf));
  TextReader reader;
  if (!open_text_file(settings.binkdconf, reader)) {
    console.out(message::cannot_be_opened(settings.binkdconf));
    console.out(message::listing_not_found(settings.binkdconf));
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
    console.out(message::read_error);
  }
  return complete;
}
