#include "output/ipv6_address.h"

#include <cstddef>

#include "text/primitives.h"

namespace {

bool is_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 1 to 4 hexadecimal digits.
bool is_group(std::string_view text) {
  if (text.empty() || text.size() > 4) {
    return false;
  }
  for (const char c : text) {
    if (!is_hex_digit(c)) {
      return false;
    }
  }
  return true;
}

// Four decimal numbers from 0 to 255 joined by dots, each without a
// leading zero (but 0 itself).
bool is_dotted_ipv4(std::string_view text) {
  for (int number = 0; number < 4; ++number) {
    if (number > 0) {
      if (text.empty() || text.front() != '.') {
        return false;
      }
      text.remove_prefix(1);
    }
    std::size_t digits = 0;
    unsigned value = 0;
    while (digits < text.size() && digits < 4 && is_digit(text[digits])) {
      value = value * 10 + static_cast<unsigned>(text[digits] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255 || (digits > 1 && text.front() == '0')) {
      return false;
    }
    text.remove_prefix(digits);
  }
  return text.empty();
}

// How many 16-bit groups a run of groups joined by single colons stands
// for ("" none; a dotted IPv4 address two, allowed only where the run ends
// the whole address), or -1 when it is no such run.
int count_groups(std::string_view run, bool ends_the_address) {
  if (run.empty()) {
    return 0;
  }
  int count = 0;
  for (;;) {
    const std::size_t colon = run.find(':');
    const std::string_view group = run.substr(0, colon);
    if (colon == std::string_view::npos) {
      if (is_group(group)) {
        return count + 1;
      }
      return ends_the_address && is_dotted_ipv4(group) ? count + 2 : -1;
    }
    if (!is_group(group)) {
      return -1;
    }
    ++count;
    run.remove_prefix(colon + 1);
  }
}

}  // namespace

bool is_ipv6_address(std::string_view text) {
  const std::size_t gap = text.find("::");
  if (gap == std::string_view::npos) {
    return count_groups(text, true) == 8;
  }
  if (text.find("::", gap + 1) != std::string_view::npos) {
    return false;  // a second "::", or ":::"
  }
  const int before_count = count_groups(text.substr(0, gap), false);
  const int after_count = count_groups(text.substr(gap + 2), true);
  return before_count >= 0 && after_count >= 0 && before_count + after_count <= 7;
}

std::string_view bracketed_ipv6_address(std::string_view text) {
  if (text.empty() || text.front() != '[') {
    return {};
  }
  const std::size_t close = text.find(']');
  if (close == std::string_view::npos || !is_ipv6_address(text.substr(1, close - 1))) {
    return {};
  }
  return text.substr(0, close + 1);
}
