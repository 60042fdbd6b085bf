/*
 * Turns the findings of host extraction into text lines, in two ways. The list builders run
 * extraction over a whole vector of entries and store one string per finding, while the per-entry
 * path appends straight to two growing texts. Both end in the same two small formatters, so a
 * change of line format there reaches both ways alike. Counters go up once per line appended, next
 * to the append, and so stay in step with the output.
 */
#include "output/line_builders.h"

#include <algorithm>

#include "output/host_extraction.h"

namespace {

// The domain is joined to the address with nothing between, so it has to bring its own separator:
// 1:2/3 with "@net", host a.example and comment Joe gives "node 1:2/3@net a.example - # Joe".
void append_node_line(std::string_view address, const std::string& domainname,
                      std::string_view host, std::string_view comment, std::string& out) {
  append_pieces(out, {"node ", address, domainname, " ", host, " - # ", comment, "\n"});
}

// The blank before the line feed is part of the line: 1:2/3 gives "1:2/3.0 1:2/3.* ".
void append_route_line(std::string_view address, std::string& out) {
  append_pieces(out, {address, ".0 ", address, ".* \n"});
}

}  // namespace

void build_node_lines(const std::vector<FlaggedEntry>& entries, const std::string& domainname,
                      LineList& lines, RunCounters& counters) {
  ExtractionScratch scratch;
  const EmitFunction emit = [&](const std::vector<TextSpan>& fields, std::string_view host,
                                std::string_view comment) {
    const std::string_view address = field_at(fields, 0).view();
    std::string line;
    append_node_line(address, domainname, host, comment, line);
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
  // Host and comment are ignored, so an entry with two findings gives the same route line twice,
  // and both are counted.
  const EmitFunction emit = [&](const std::vector<TextSpan>& fields, std::string_view,
                                std::string_view) {
    const std::string_view address = field_at(fields, 0).view();
    std::string line;
    append_route_line(address, line);
    lines.push_back(std::move(line));
    ++counters.route_lines;
  };
  for (const FlaggedEntry& entry : entries) {
    extract_hosts(entry, emit, scratch);
  }
}

void reserve_output_texts(std::size_t nodelist_bytes, std::string* node_text,
                          std::string* route_text) {
  // Node lines take about a fifth of a nodelist, route lines about a tenth;
  // more room is cheap, as untouched room costs no memory. A very large
  // file gets no more than a bounded start, the texts grow from there.
  constexpr std::size_t most = std::size_t{64} << 20;
  if (node_text != nullptr) {
    // reserve takes a total, hence the current size is added. A nodelist of 3,000,000 bytes asks
    // for 1,000,000 more; from 192 MiB on, the bound of 64 MiB applies.
    node_text->reserve(node_text->size() + std::min(nodelist_bytes / 3, most));
  }
  if (route_text != nullptr) {
    route_text->reserve(route_text->size() + std::min(nodelist_bytes / 6, most));
  }
}

void add_output_lines(const FlaggedEntry& entry, const std::string& domainname,
                      std::string* node_text, std::string* route_text, RunCounters& counters,
                      ExtractionScratch& scratch) {
  // The emitter holds one pointer, which a std::function keeps without
  // allocating, so that nothing is allocated per entry.
  struct Targets {
    const std::string& domainname;
    std::string* node_text;
    std::string* route_text;
    RunCounters& counters;
  };
  const Targets targets{domainname, node_text, route_text, counters};
  // The emitter points into this call's stack, so it must not be kept beyond the extraction below.
  const EmitFunction emit = [t = &targets](const std::vector<TextSpan>& fields,
                                           std::string_view host, std::string_view comment) {
    add_found_lines(field_at(fields, 0).view(), t->domainname, host, comment, t->node_text,
                    t->route_text, t->counters);
  };
  extract_hosts(entry, emit, scratch);
}

void add_found_lines(std::string_view address, const std::string& domainname, std::string_view host,
                     std::string_view comment, std::string* node_text, std::string* route_text,
                     RunCounters& counters) {
  // Each text is tested by itself, so either output can be built without the other.
  if (node_text != nullptr) {
    append_node_line(address, domainname, host, comment, *node_text);
    ++counters.node_lines;
  }
  if (route_text != nullptr) {
    append_route_line(address, *route_text);
    ++counters.route_lines;
  }
}
