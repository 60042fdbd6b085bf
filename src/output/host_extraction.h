// Host extraction: the decision, shared by the node-line and the routing
// file, of which Internet hosts a flagged entry yields. Hosts come from
// IBN and INA flags ("IBN:host", "INA:host:port") or from a system name
// that looks like a host (it has a dot and no underscore). The tests
// lowercase the fields they look at and a handled flag has its colons
// turned into blanks, so a later step no longer sees it as a flag.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/primitives.h"

// One finding: the entry's fields as they stand at that moment (field 0 is
// the address), the host and the comment.
using EmitFunction = std::function<void(const std::vector<TextSpan>& fields, std::string_view host,
                                        std::string_view comment)>;

// Working space reused from entry to entry.
struct ExtractionScratch {
  std::string entry;
  std::vector<TextSpan> fields;
};

// Runs host extraction on a private copy of `entry` and calls `emit` for
// every finding, in order. A finding whose host binkd would misread is not
// emitted: an empty host, one that holds white space (a system name such
// as "IBN:host.example", which a flag walk has turned into two words), a
// double quote or a backslash, one that begins with a dash, and one made
// of digits only (a port without its host).
void extract_hosts(const std::string& entry, const EmitFunction& emit, ExtractionScratch& scratch);
