// The check value of a nodelist by its rules read literally, over the
// whole file at once, with the CRC computed bit by bit: the reference for
// the program's check (nodelist/nodelist_check.h), which takes the file in
// blocks and computes the CRC sixteen bytes at a time. Used by its tests,
// the nodediff's tests and the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "nodelist/nodelist_check.h"

namespace test_support {

// CRC-16/XMODEM: polynomial 0x1021, no reflection, continued from `crc`.
inline std::uint16_t plain_crc16_xmodem(std::uint16_t crc, std::string_view bytes) {
  for (const char c : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ static_cast<unsigned char>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
  }
  return crc;
}

inline NodelistCheckOutcome plain_nodelist_check(std::string_view file) {
  // Nothing after the first 0x1A counts.
  const std::string_view text = file.substr(0, file.find('\x1a'));
  const std::size_t feed = text.find('\n');
  std::string_view header = text.substr(0, feed);
  if (!header.empty() && header.back() == '\r') {
    header.remove_suffix(1);
  }
  while (!header.empty() && (header.back() == ' ' || header.back() == '\t')) {
    header.remove_suffix(1);
  }
  if (header.substr(0, 2) != ";A") {
    return {};
  }
  // ";A" holds no digit, so the digits at the end begin after it.
  const std::size_t digits_from = header.find_last_not_of("0123456789") + 1;
  const std::size_t digits = header.size() - digits_from;
  const std::size_t colon = header.find_last_not_of(' ', digits_from - 1);
  if (digits < 1 || digits > 5 || colon == std::string_view::npos || header[colon] != ':') {
    return {};
  }
  const unsigned long value = std::stoul(std::string(header.substr(digits_from)));
  if (value > 0xFFFF) {
    return {};
  }
  const std::string_view body =
      feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
  std::string counted;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\n' && (i == 0 || body[i - 1] != '\r')) {
      counted += '\r';
    }
    counted += body[i];
  }
  return {true, MissingValue::none, static_cast<std::uint16_t>(value),
          plain_crc16_xmodem(0, counted)};
}

// The nodelist of `body` as distributed: a header line before it that
// carries the check value of `body`.
inline std::string with_check_value(const std::string& body) {
  const std::uint16_t value = plain_nodelist_check(";A x : 0\r\n" + body).computed;
  return ";A test nodelist : " + std::to_string(value) + "\r\n" + body;
}

}  // namespace test_support
