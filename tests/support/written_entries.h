// Flagged entries through host extraction into the writer, over files kept
// in memory, as a scan hands them on: one after another with the same
// working space. For the tests and fuzz targets that check the lines made
// from entries.
#pragma once

#include <string>
#include <string_view>

#include "captured_lines.h"
#include "nodelist/scanner.h"
#include "output/entry_fields.h"
#include "output/host_extraction.h"
#include "output/output_lines.h"

namespace test_support {

struct WrittenLines {
  std::string nodes;
  std::string routes;
  int node_lines = 0;
  int route_lines = 0;
};

// `entries`: anything whose items have an `address` and a `line`.
template <typename Entries>
WrittenLines write_entries(const Entries& entries, std::string_view domainname,
                           bool nodes_wanted = true, bool routes_wanted = true) {
  CapturedLines written(domainname, nodes_wanted, routes_wanted);
  OutputLines& output = written.output;
  EntryFields fields;
  const auto write = [&output](std::string_view address, std::string_view host,
                               std::string_view comment) {
    add_finding(output, address, host, comment);
  };
  for (const auto& entry : entries) {
    extract_hosts(FlaggedEntry{entry.address, entry.line}, fields, write);
  }
  written.finish();
  return {written.nodes, written.routes, output.nodes.lines, output.routes.lines};
}

}  // namespace test_support
