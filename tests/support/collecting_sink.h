// Sinks for tests that keep what the program hands on, as texts of their
// own: the flagged entries a scan finds and the findings host extraction
// makes. The program's own sinks use each item at once, as its texts are
// valid only during the call.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/scanner.h"
#include "output/host_extraction.h"

namespace test_support {

struct KeptEntry {
  std::string address;
  std::string line;

  bool operator==(const KeptEntry& other) const {
    return address == other.address && line == other.line;
  }
};

inline std::ostream& operator<<(std::ostream& out, const KeptEntry& entry) {
  return out << "{" << entry.address << " | " << entry.line << "}";
}

// Collects the flagged entries of a scan.
struct EntryCollector {
  std::vector<KeptEntry> entries;

  void operator()(const FlaggedEntry& entry) {
    entries.push_back({std::string(entry.address), std::string(entry.line)});
  }

  // A sink that appends to `entries`; it must not outlive the collector.
  EntrySink sink() { return EntrySink{{}, *this}; }
};

struct Finding {
  std::string address;
  std::string host;
  std::string comment;

  bool operator==(const Finding& other) const {
    return address == other.address && host == other.host && comment == other.comment;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Finding& finding) {
  return out << "{" << finding.address << " | " << finding.host << " | " << finding.comment << "}";
}

// Collects the findings of host extraction.
struct FindingCollector {
  std::vector<Finding> findings;

  void operator()(std::string_view address, std::string_view host, std::string_view comment) {
    findings.push_back({std::string(address), std::string(host), std::string(comment)});
  }

  // A sink that appends to `findings`; it must not outlive the collector.
  FindingSink sink() { return FindingSink(*this); }
};

}  // namespace test_support
