#include "output/line_builders.h"

#include "output/host_extraction.h"

void build_node_lines(const std::vector<FlaggedEntry>& entries, const std::string& domainname,
                      LineList& lines, RunCounters& counters) {
  ExtractionScratch scratch;
  const EmitFunction emit = [&](const std::vector<TextSpan>& fields, std::string_view host,
                                std::string_view comment) {
    std::string line = "node ";
    line += field_at(fields, 0).view();
    line += domainname;
    line += ' ';
    line += host;
    line += " - # ";
    line += comment;
    line += '\n';
    lines.push_back(std::move(line));
    ++counters.node_lines;
  };
  for (const FlaggedEntry& entry : entries) {
    extract_hosts(entry, emit, scratch);
  }
}

void build_route_lines(const std::vector<FlaggedEntry>& entries, LineList& lines,
                       RunCounters& counters) {
  ExtractionScratch scratch;
  const EmitFunction emit = [&](const std::vector<TextSpan>& fields, std::string_view,
                                std::string_view) {
    const std::string_view address = field_at(fields, 0).view();
    std::string line(address);
    line += ".0 ";
    line += address;
    line += ".* \n";
    lines.push_back(std::move(line));
    ++counters.route_lines;
  };
  for (const FlaggedEntry& entry : entries) {
    extract_hosts(entry, emit, scratch);
  }
}
