// Dates a file or directory to a given minute of the local calendar, the
// way the platform itself converts local time: through the system's own
// time zone rules on Windows (the C runtime there reads TZ in a form of
// its own), through the C library elsewhere.
#pragma once

#include <filesystem>
#include <string>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <stdexcept>
#else
#include <chrono>
#include <ctime>
#include <stdexcept>
#endif

namespace test_support {

struct LocalMinute {
  int year = 0;
  int month = 1;  // 1 to 12
  int day = 1;
  int hour = 0;
  int minute = 0;
};

inline void set_local_write_time(const std::filesystem::path& path, const LocalMinute& when) {
#ifdef _WIN32
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(when.year);
  local.wMonth = static_cast<WORD>(when.month);
  local.wDay = static_cast<WORD>(when.day);
  local.wHour = static_cast<WORD>(when.hour);
  local.wMinute = static_cast<WORD>(when.minute);
  SYSTEMTIME universal;
  FILETIME stamp;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) ||
      !SystemTimeToFileTime(&universal, &stamp)) {
    throw std::runtime_error("cannot represent the local time for " + path.string());
  }
  // Directories too: the C runtime cannot date them.
  const HANDLE handle =
      CreateFileA(path.string().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool dated =
      handle != INVALID_HANDLE_VALUE && SetFileTime(handle, nullptr, nullptr, &stamp);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
  if (!dated) {
    throw std::runtime_error("cannot date " + path.string());
  }
#else
  std::tm local{};
  local.tm_year = when.year - 1900;
  local.tm_mon = when.month - 1;
  local.tm_mday = when.day;
  local.tm_hour = when.hour;
  local.tm_min = when.minute;
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) {
    throw std::runtime_error("cannot represent the local time for " + path.string());
  }
  // The file clock has no portable conversion in C++17; carry the distance
  // from now over from the system clock.
  using file_clock = std::filesystem::file_time_type::clock;
  const auto distance =
      std::chrono::system_clock::from_time_t(moment) - std::chrono::system_clock::now();
  std::filesystem::last_write_time(
      path, file_clock::now() +
                std::chrono::duration_cast<std::filesystem::file_time_type::duration>(distance));
#endif
}

// Dates a file or directory to noon on 15 June of `year`, local time: far
// enough from the turn of the year that no time zone or daylight-saving
// rule can move it into another year.
inline void set_write_year(const std::filesystem::path& path, int year) {
  set_local_write_time(path, {year, 6, 15, 12, 0});
}

}  // namespace test_support
