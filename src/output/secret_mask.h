// Hides the secrets of a binkd configuration line before it is shown:
// the password word of "node" and "defnode" lines and the password part
// of "proxy" and "socks" lines. Everything else, spacing included, stays
// as it was.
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

// The secrets of one whole binkd configuration line.
std::vector<SecretRange> secret_ranges(const std::string& line);

// The characters [begin, end) of `line` as they are shown: a secret that
// starts there appears as the mask, and the rest of a secret that started
// earlier is left out. So a line shown in several parts hides its secrets
// wherever the parts are cut.
std::string shown_part(const std::string& line, std::size_t begin, std::size_t end,
                       const std::vector<SecretRange>& secrets);
