// Temporary directories for tests that need real files.
//
// A TempDir is a fresh, empty directory under the system's temporary
// directory, created for one test and removed with everything in it when
// the object goes out of scope. Its name is random, so tests that run in
// parallel processes never share one. write_file and read_file move whole
// files in binary, so that the bytes a test writes are the bytes the
// program reads, on every platform.
#pragma once

#include <chrono>
#include <cstdint>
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

}  // namespace test_support
