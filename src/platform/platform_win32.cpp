// The platform layer on 32-bit Windows.
//
// Names and texts are 8-bit and pass through unchanged, so only the ANSI
// functions are used. The file system ignores letter case by itself, so
// paths are used as written. Files are written through the C runtime in
// text mode, which turns every line feed into carriage return and line feed.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

bool ends_in_separator(const std::string& path) {
  const char last = path.back();
  return last == '\\' || last == '/' || last == ':';
}

// The year of a file time (UTC) in local time, with the daylight saving
// rule of that date rather than of today.
int local_year_of(const FILETIME& utc) {
  SYSTEMTIME universal;
  if (!FileTimeToSystemTime(&utc, &universal)) {
    return 0;
  }
  SYSTEMTIME local;
  if (SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local)) {
    return local.wYear;
  }
  FILETIME local_time;
  if (FileTimeToLocalFileTime(&utc, &local_time) && FileTimeToSystemTime(&local_time, &local)) {
    return local.wYear;
  }
  return 0;
}

// The directory part of `path`, separator or drive colon included; empty
// for a bare name.
std::string directory_part(const std::string& path) {
  const std::size_t end = path.find_last_of("\\/:");
  return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

// Creates a new, empty file next to `path` under a name no other file has,
// and returns its name; empty when none could be created.
std::string create_temporary_beside(const std::string& path) {
  const std::string stem =
      directory_part(path) + "~nm" + std::to_string(GetCurrentProcessId()) + "_";
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = stem + std::to_string(attempt) + ".tmp";
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return name;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return {};
    }
  }
  return {};
}

// Writes `content` into the file `name` in text mode and makes sure it
// reached the disk; every step is checked.
bool write_text_file(const std::string& name, const std::string& content) {
  std::FILE* file = std::fopen(name.c_str(), "w");
  if (file == nullptr) {
    return false;
  }
  bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  ok = ok && std::fflush(file) == 0;
  ok = ok && _commit(_fileno(file)) == 0;
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

namespace platform {

bool list_directory(const std::string& directory, std::vector<DirEntry>& entries) {
  entries.clear();
  if (directory.empty()) {
    return false;
  }
  const std::string pattern = directory + (ends_in_separator(directory) ? "*" : "\\*");
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // Only the root of an empty drive has no entry at all, not even ".".
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") {
      entries.push_back({name, local_year_of(found.ftLastWriteTime)});
    }
  } while (FindNextFileA(search, &found));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(search);
  return complete;
}

int current_local_year() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wYear;
}

std::FILE* open_for_reading(const std::string& path) {
  if (path.empty()) {
    return nullptr;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return nullptr;
  }
  // Only a file on disk is read: a device such as NUL or CON, or a pipe,
  // could make the reading wait or never end.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    std::fclose(file);
    return nullptr;
  }
  return file;
}

bool replace_file(const std::string& path, const std::string& content) {
  if (path.empty() || ends_in_separator(path)) {
    return false;
  }
  const DWORD old_attributes = GetFileAttributesA(path.c_str());
  // Windows refuses to replace a read-only file; Wine would not, so the
  // check is made here for both alike.
  if (old_attributes != INVALID_FILE_ATTRIBUTES &&
      (old_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  const std::string temporary = create_temporary_beside(path);
  if (temporary.empty()) {
    return false;
  }
  bool ok = write_text_file(temporary, content);
  // A hidden or system file stays hidden or system after the replacement.
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  if (ok && old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & kept) != 0) {
    ok = SetFileAttributesA(temporary.c_str(), old_attributes & kept) != 0;
  }
  ok = ok && MoveFileExA(temporary.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!ok) {
    DeleteFileA(temporary.c_str());
  }
  return ok;
}

void write_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void write_stderr(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
