// The two outputs built from host extraction: binkd node lines
// ("node ADDRESS+DOMAIN HOST - # COMMENT") and itrack route lines
// ("ADDRESS.0 ADDRESS.* "), one line per finding, each line complete with
// its line feed. Each builder works on its own copies of the entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nodelist/scanner.h"
#include "output/host_extraction.h"

using LineList = std::vector<std::string>;

// Appends one node line per finding to `lines` and counts them in
// `counters.node_lines`.
void build_node_lines(const std::vector<FlaggedEntry>& entries, const std::string& domainname,
                      LineList& lines, RunCounters& counters);

// Appends one route line per finding to `lines` and counts them in
// `counters.route_lines`.
void build_route_lines(const std::vector<FlaggedEntry>& entries, LineList& lines,
                       RunCounters& counters);

// Makes room in the texts for the lines of a nodelist of `nodelist_bytes`
// bytes, as much as such a nodelist usually gives, so that the texts need
// not be copied as they grow. Room that is not used is never touched.
void reserve_output_texts(std::size_t nodelist_bytes, std::string* node_text,
                          std::string* route_text);

// The node line and the route line of each finding of one entry, as
// entries arrive from the scanner, appended to the texts of the two files:
// the same lines and counts as build_node_lines and build_route_lines give,
// without a string per line. A text that is null is not built (and its
// lines not counted). `scratch` is working space kept from entry to entry.
void add_output_lines(const FlaggedEntry& entry, const std::string& domainname,
                      std::string* node_text, std::string* route_text, RunCounters& counters,
                      ExtractionScratch& scratch);

// The node line and the route line of one finding (address, host, comment),
// appended to the texts of the two files and counted; a text that is null
// is not built. `host` may be several hosts joined by ';'.
void add_found_lines(std::string_view address, const std::string& domainname, std::string_view host,
                     std::string_view comment, std::string* node_text, std::string* route_text,
                     RunCounters& counters);
