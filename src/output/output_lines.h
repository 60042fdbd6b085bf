// The lines of the two output files, built finding by finding: binkd node
// lines ("node ADDRESS+DOMAIN HOST - # COMMENT") and itrack route lines
// ("ADDRESS.0 ADDRESS.* "), each complete with its line feed, written into
// their file as they are made and counted. Whatever gives an address, a
// host text and a comment per node can feed it; host extraction does.
#pragma once

#include <string_view>

#include "output/output_file.h"

// The lines of one output file. A file that is not wanted gets none, and
// none are counted for it. A wanted file's lines are counted even when
// they cannot be written (the file was not begun, or a write failed): the
// failure shows when the file is committed.
struct LineTarget {
  bool wanted = false;
  OutputFile file;  // begun by the caller before the first finding
  int lines = 0;
};

struct OutputLines {
  std::string_view domainname;  // appended directly to the address in node lines
  LineTarget nodes;
  LineTarget routes;
};

// How binkd may call a node: at any address of its hosts, or over IPv6
// only, for a node that takes no IPv4 calls (binkd's option "-6" after the
// address: "node ADDRESS+DOMAIN -6 HOST - # COMMENT").
enum class CallOver { any_ip, ipv6_only };

// Adds the node line and the route line of one finding, each to its file
// when that is wanted. An address that is not "zone:net/node" in digits
// gives no line at all, as binkd cannot read it, and neither does a host
// that binkd would misread: an empty host, one that holds white space, a
// double quote or a backslash, one that begins with a dash, and one made
// of digits only (a port without its host). `host` may be several hosts
// joined by ';', and `*`, binkd's lookup of the node's address in DNS.
void add_finding(OutputLines& output, std::string_view address, std::string_view host,
                 std::string_view comment, CallOver call_over = CallOver::any_ip);
