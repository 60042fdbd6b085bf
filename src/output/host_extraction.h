// Host extraction: the decision, shared by the node-line and the routing
// file, of which Internet hosts a flagged entry yields. Hosts come from
// IBN and INA flags ("IBN:host", "INA:host:port") or from a system name
// that looks like a host (it has a dot and no underscore); a flag host
// that begins with '[' is an IPv6 address in brackets or none. The tests
// lowercase the fields they look at and a handled flag has its colons
// turned into blanks, so a later step no longer sees it as a flag.
#pragma once

#include <string_view>

#include "nodelist/scanner.h"
#include "output/entry_fields.h"
#include "text/function_ref.h"

// One finding: the entry's address (its field 0), the host and the
// comment. The texts are valid only during the call. A host can be one
// that binkd would misread: empty (a flag with nothing after its colon),
// with white space (a system name that is itself a flag, after a flag
// walk), digits only (a port without its host), and so on; the writer of
// the output lines gives no line for such a host.
using FindingSink =
    FunctionRef<void(std::string_view address, std::string_view host, std::string_view comment)>;

// Runs host extraction on a private copy of `entry`, in `fields`, and hands
// every finding to `emit`, in order.
void extract_hosts(const FlaggedEntry& entry, EntryFields& fields, FindingSink emit);
