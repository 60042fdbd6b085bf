#include "nodelist/scanner.h"

#include "text/primitives.h"

void track_address(const std::string& line, NodeAddress& address, ScanScratch& scratch) {
  // Only the first two fields matter; a line feed is a delimiter too, so
  // that it never becomes part of an address.
  scratch.copy = line;
  std::vector<TextSpan>& fields = scratch.fields;
  split_fields(scratch.copy, ",\n", fields);
  if (fields.empty()) {
    return;
  }
  const TextSpan keyword = fields[0];
  const TextSpan number = field_at(fields, 1);
  const bool has_number = fields.size() > 1;
  if (lower_contains(keyword, "zone")) {
    if (has_number) {
      address.zone.assign(number.view());
      address.net.assign(number.view());
      address.node = "0";
    }
  } else if (lower_contains(keyword, "region") || lower_contains(keyword, "host")) {
    if (has_number) {
      address.net.assign(number.view());
      address.node = "0";
    }
  } else if (lower_contains(keyword, "hub") || lower_contains(keyword, "pvt")) {
    if (has_number) {
      address.node.assign(number.view());
    }
  } else if (lower_contains(keyword, "down") || lower_contains(keyword, "hold")) {
    address.node = unreachable_node;
  } else {
    address.node.assign(keyword.view());
  }
}

bool carries_flag(const std::string& line, const FlagList& flags, ScanScratch& scratch) {
  if (flags.empty()) {
    return false;
  }
  // The flags are lowercase; the line is tested lowercased, on a copy, so
  // that the entry keeps the line as read.
  scratch.copy = line;
  lower_contains(scratch.copy, "");
  for (const std::string& flag : flags) {
    scratch.pattern = ",";
    scratch.pattern += flag;
    if (scratch.copy.find(scratch.pattern) != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool scan_lines(TextReader& reader, const std::string& default_zone, const FlagList& flags,
                std::vector<FlaggedEntry>& entries, RunCounters& counters) {
  NodeAddress address;
  if (!default_zone.empty()) {
    address.zone = default_zone;
    address.net = default_zone;
  }
  std::string line;
  ScanScratch scratch;
  while (read_text_line(reader, line)) {
    if (is_skipped_line(line)) {
      continue;
    }
    track_address(line, address, scratch);
    if (carries_flag(line, flags, scratch)) {
      entries.push_back(address.zone + ":" + address.net + "/" + address.node + " " + line);
      ++counters.flagged_entries;
    }
    ++counters.total_entries;
  }
  return !ended_in_read_error(reader);
}

ScanResult scan_nodelist(const std::string& path, const Settings& settings,
                         const FlagList& flags, std::vector<FlaggedEntry>& entries,
                         RunCounters& counters, const Console& console) {
  console.out("Bearbeite " + path + "\n");
  TextReader reader;
  if (!open_text_file(path, reader)) {
    console.err("FEHLER: Fehler beim Oeffnen von " + path + "\n");
    return ScanResult::cannot_open;
  }
  const bool complete = scan_lines(reader, settings.default_zone, flags, entries, counters);
  close_text_file(reader);
  if (!complete) {
    console.err("fehler beim Lesen\n");
    return ScanResult::read_error;
  }
  return ScanResult::complete;
}
