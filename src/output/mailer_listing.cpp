#include "output/mailer_listing.h"

#include <string>
#include <vector>

#include "output/secret_mask.h"
#include "text/messages.h"
#include "text/primitives.h"
#include "text/text_reader.h"

namespace {

// One line of the binkd configuration as the listing reads it: the pieces
// in which it arrives, and the line as the file holds it with the place
// there of each character of the pieces.
struct ListedLine {
  std::vector<std::string> pieces;
  std::string raw;
  std::vector<std::size_t> places;
};

void add_piece(ListedLine& line, const std::string& piece, const PieceOrigin& origin) {
  line.pieces.push_back(piece);
  for (std::size_t place : origin.places) {
    line.places.push_back(line.raw.size() + place);
  }
  line.raw += origin.raw;
}

// Shows the pieces of one line. Each piece is judged by the comment rule
// on its own, but the secrets are found in the whole line as binkd reads
// it, so that no piece shows a password that binkd takes from the line.
void show_line(const ListedLine& line, const Console& console) {
  std::string whole;
  for (const std::string& piece : line.pieces) {
    whole += piece;
  }
  const std::vector<SecretRange> secrets = shown_secrets(secret_ranges(line.raw), line.places);
  std::size_t offset = 0;
  for (const std::string& piece : line.pieces) {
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
  // The reason goes to standard error, right after the line it explains.
  if (!open_text_file(settings.binkdconf, reader)) {
    console.out(message::cannot_be_opened(settings.binkdconf));
    console.err(message::reason(reader.failure));
    console.out(message::listing_not_found(settings.binkdconf));
    return false;
  }
  std::string piece;
  PieceOrigin origin;
  ListedLine line;  // the line being read
  while (read_text_line(reader, piece, origin)) {
    add_piece(line, piece, origin);
    if (!piece.empty() && piece.back() == '\n') {
      show_line(line, console);
      line = ListedLine{};
    }
  }
  show_line(line, console);
  const bool complete = !ended_in_read_error(reader);
  close_text_file(reader);
  if (!complete) {
    console.out(message::read_error);
    console.err(message::reason(reader.failure));
  }
  return complete;
}
