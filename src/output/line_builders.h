// The two outputs built from host extraction: binkd node lines
// ("node ADDRESS+DOMAIN HOST - # COMMENT") and itrack route lines
// ("ADDRESS.0 ADDRESS.* "), one line per finding, each line complete with
// its line feed. Each builder works on its own copies of the entries.
#pragma once

#include <string>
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

// The node lines and the route lines run together into the text of each
// file: the same text as the lines of build_node_lines and
// build_route_lines one after another, with the same counts, built in one
// pass over the entries and without a string per line. A text that is
// null is not built (and its lines not counted).
void build_output_texts(const std::vector<FlaggedEntry>& entries, const std::string& domainname,
                        std::string* node_text, std::string* route_text, RunCounters& counters);

// Makes room in the texts for the lines of a nodelist of `nodelist_bytes`
// bytes, as much as such a nodelist usually gives, so that the texts need
// not be copied as they grow. Room that is not used is never touched.
void reserve_output_texts(std::size_t nodelist_bytes, std::string* node_text,
                          std::string* route_text);

// The same for one entry, as entries arrive from the scanner: appends the
// entry's lines to the texts. `scratch` is working space kept from entry
// to entry.
void add_output_lines(const FlaggedEntry& entry, const std::string& domainname,
                      std::string* node_text, std::string* route_text, RunCounters& counters,
                      ExtractionScratch& scratch);
