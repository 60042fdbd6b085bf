// Hides the secrets of a binkd configuration line before it is shown:
// the password word of "node" and "defnode" lines, the password part of
// "proxy" and "socks" lines and of a node's "-proxy" and "-socks" options.
// The line is read the way binkd reads it, so that every password binkd
// takes from it is found. Everything else, spacing included, stays as it
// was.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

constexpr const char* password_mask = "********";

// Where one secret stands in a line: [start, end).
struct SecretRange {
  std::size_t start;
  std::size_t end;
};

// The secrets of one whole line of a binkd configuration, its bytes as the
// file holds them (up to and with its line feed), in the order in which
// they stand. They never take in a line feed.
std::vector<SecretRange> secret_ranges(const std::string& raw);

// The same secrets as places in the text shown of the line, where
// `places[k]` is the place in the line's raw bytes of shown character k
// (growing with k). A secret of which nothing is shown is left out.
std::vector<SecretRange> shown_secrets(const std::vector<SecretRange>& raw_secrets,
                                       const std::vector<std::size_t>& places);

// The characters [begin, end) of `line` as they are shown: a secret that
// starts there appears as the mask, and the rest of a secret that started
// earlier is left out. So a line shown in several parts hides its secrets
// wherever the parts are cut.
std::string shown_part(const std::string& line, std::size_t begin, std::size_t end,
                       const std::vector<SecretRange>& secrets);
