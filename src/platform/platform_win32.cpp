// The platform layer on 32-bit Windows.
//
// Names and texts are 8-bit and pass through unchanged, so only the ANSI
// functions are used. The file system ignores letter case by itself, so
// paths are used as written. Output files are written as text files: every
// line feed becomes carriage return and line feed.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/messages.h"

namespace {

// The system's message for the error `code`, without its line end.
std::string system_message(DWORD code) {
  char* text = nullptr;
  const DWORD size = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string message = size > 0 && text != nullptr ? std::string(text, size) : std::string();
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
    message.pop_back();
  }
  return message.empty() ? "Fehler " + std::to_string(code) : message;
}

platform::InputFailure system_failure(DWORD code) {
  return {code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND, system_message(code)};
}

// What open_for_reading refuses on purpose, in the program's words.
platform::InputFailure refused_type(DWORD type) {
  namespace reason = message::input_reason;
  if (type == FILE_TYPE_CHAR) {
    return {false, std::string(reason::device)};
  }
  if (type == FILE_TYPE_PIPE) {
    return {false, std::string(reason::pipe)};
  }
  return {false, std::string(reason::not_regular)};
}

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

HANDLE handle_of(const platform::TemporaryFile& file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

// Creates a new, empty file next to `path` under a name no other file has.
// Windows refuses to replace a read-only file; Wine would not, so the check
// is made here for both alike. A hidden or system file stays hidden or
// system: the temporary file is created with those attributes.
bool create_beside(const std::string& path, platform::TemporaryFile& file) {
  if (path.empty() || ends_in_separator(path)) {
    return false;
  }
  const DWORD old_attributes = GetFileAttributesA(path.c_str());
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (old_attributes != INVALID_FILE_ATTRIBUTES) {
    if ((old_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return false;
    }
    const DWORD kept = old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (kept != 0) {
      attributes = kept;
    }
  }
  const std::string stem =
      directory_part(path) + "~nm" + std::to_string(GetCurrentProcessId()) + "_";
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = stem + std::to_string(attempt) + ".tmp";
    const HANDLE handle =
        CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.target = path;
      file.name = name;
      file.handle = reinterpret_cast<std::intptr_t>(handle);
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return false;
    }
  }
  return false;
}

bool write_all(HANDLE handle, const char* data, std::size_t size) {
  const std::size_t most = std::size_t{1} << 30;  // fits a DWORD on every build
  while (size > 0) {
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(size < most ? size : most);
    if (!WriteFile(handle, data, wanted, &written, nullptr) || written == 0) {
      return false;
    }
    data += written;
    size -= written;
  }
  return true;
}

// Each line feed is written as carriage return and line feed, as the C
// runtime's text mode would; every other byte as it is.
bool write_text(platform::TemporaryFile& file, std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (const char c : bytes) {
    if (c == '\n') {
      text += '\r';
    }
    text += c;
  }
  return write_all(handle_of(file), text.data(), text.size());
}

bool flush_to_disk(platform::TemporaryFile& file) {
  return FlushFileBuffers(handle_of(file)) != 0;
}

bool close_file(platform::TemporaryFile& file) {
  const HANDLE handle = handle_of(file);
  file.handle = -1;
  return CloseHandle(handle) != 0;
}

bool rename_over_target(const platform::TemporaryFile& file) {
  return MoveFileExA(file.name.c_str(), file.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// MoveFileEx with MOVEFILE_WRITE_THROUGH returns once the rename is on
// the disk; nothing is left to flush.
void flush_directory(const platform::TemporaryFile&) {}

bool remove_file(const platform::TemporaryFile& file) {
  return DeleteFileA(file.name.c_str()) != 0;
}

}  // namespace

namespace platform {

bool list_directory(const std::string& directory, std::vector<DirEntry>& entries,
                    InputFailure& failure) {
  entries.clear();
  if (directory.empty()) {
    failure = system_failure(ERROR_PATH_NOT_FOUND);
    return false;
  }
  const std::string pattern = directory + (ends_in_separator(directory) ? "*" : "\\*");
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // Only the root of an empty drive has no entry at all, not even ".".
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      return true;
    }
    failure = system_failure(error);
    return false;
  }
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") {
      entries.push_back({name, local_year_of(found.ftLastWriteTime)});
    }
  } while (FindNextFileA(search, &found));
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) {
    failure = system_failure(error);
    return false;
  }
  return true;
}

int current_local_year() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return now.wYear;
}

// Opened by the system itself, so that its error is known, then handed to
// the C runtime's stream.
std::FILE* open_for_reading(const std::string& path, InputFailure& failure) {
  if (path.empty()) {
    failure = system_failure(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failure = system_failure(GetLastError());
    return nullptr;
  }
  // Only a file on disk is read: a device such as NUL or CON, or a pipe,
  // could make the reading wait or never end.
  const DWORD type = GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    failure = refused_type(type);
    CloseHandle(handle);
    return nullptr;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    failure = {false, std::strerror(errno)};
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* file = _fdopen(descriptor, "rb");
  if (file == nullptr) {
    failure = {false, std::strerror(errno)};
    _close(descriptor);
  }
  return file;
}

// The C runtime keeps the system's error of a failed read in _doserrno.
bool read_bytes(std::FILE* file, char* into, std::size_t size, std::size_t& got,
                std::string& reason) {
  _doserrno = 0;
  errno = 0;
  got = std::fread(into, 1, size, file);
  if (got < size && std::ferror(file) != 0) {
    const DWORD code = static_cast<DWORD>(_doserrno);
    reason =
        code != 0 ? system_message(code) : std::string(std::strerror(errno != 0 ? errno : EIO));
    return false;
  }
  return true;
}

FileSystem real_file_system() {
  return FileSystem{create_beside,      write_text,      flush_to_disk, close_file,
                    rename_over_target, flush_directory, remove_file};
}

// Windows has no signal for a file size limit.
void prepare_process() {}

void write_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void write_stderr(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
