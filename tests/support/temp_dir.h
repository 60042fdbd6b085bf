// Temporary directories for tests that need real files.
//
// A TempDir is a fresh, empty directory under the system's temporary
// directory, created for one test and removed with everything in it when
// the object goes out of scope. Its name is random, so tests that run in
// parallel processes never share one. write_file and read_file move whole
// files in binary, so that the bytes a test writes are the bytes the
// program reads, on every platform. set_write_year dates an entry into a
// given year of the local calendar.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace test_support {

struct TempDir {
  std::filesystem::path path;

  TempDir() {
    std::random_device device;
    std::mt19937_64 random(
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      const std::filesystem::path candidate = base / ("nodemill-test-" + std::to_string(random()));
      std::error_code error;
      if (std::filesystem::create_directory(candidate, error)) {
        path = candidate;
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary directory under " + base.string());
  }

  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }

  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The path of `name` inside the directory, as a text.
  std::string file(const std::string& name) const { return (path / name).string(); }

  // The directory's path as a text, with a closing separator.
  std::string slashed() const { return (path / "").string(); }
};

// Writes `content` as the whole file at `path`, creating or truncating it.
inline void write_file(const std::filesystem::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    throw std::runtime_error("cannot create " + path.string());
  }
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Sets the last-write time of the file or directory at `path` to noon on
// 15 June of `year`, local time: far enough from the turn of the year that
// no time zone or daylight-saving rule can move it into another year.
inline void set_write_year(const std::filesystem::path& path, int year) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = 5;
  local.tm_mday = 15;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const std::time_t moment = std::mktime(&local);
  if (moment == static_cast<std::time_t>(-1)) {
    throw std::runtime_error("cannot represent the year " + std::to_string(year));
  }
  // The file clock has no portable conversion in C++17; carry the distance
  // from now over from the system clock.
  using file_clock = std::filesystem::file_time_type::clock;
  const auto distance =
      std::chrono::system_clock::from_time_t(moment) - std::chrono::system_clock::now();
  std::filesystem::last_write_time(
      path, file_clock::now() +
                std::chrono::duration_cast<std::filesystem::file_time_type::duration>(distance));
}

}  // namespace test_support
