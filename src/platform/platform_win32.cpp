// The platform layer on 32-bit Windows.
//
// Names and texts are 8-bit and pass through unchanged, so only the ANSI
// functions are used. The file system ignores letter case by itself, so
// paths are used as written. Output files are written as text files, every
// line feed becoming carriage return and line feed, unless they are begun
// to be written byte for byte.
//
// The temporary files that exist at any moment are kept in one list, so
// that a run stopped by Ctrl-C, Ctrl-Break or its console closed can remove
// them before it ends. Windows calls the stop handler on a thread of its
// own; the list is changed only inside one critical section, together with
// the creation, rename or removal of its file, and the handler takes that
// section and never gives it back, so the run can change no file after it.
// The temporary files are opened so that they can be deleted while open:
// the handler's deletion takes effect when the process ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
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
#include "text/primitives.h"

namespace {

// What the stop handler shares with the run (see the top).
struct OpenTemporaries {
  CRITICAL_SECTION section;
  std::vector<std::string> names;
  OpenTemporaries() { InitializeCriticalSection(&section); }
};
OpenTemporaries open_temporaries;

// Holds the critical section of the list for as long as it lives.
struct ListHeld {
  ListHeld() { EnterCriticalSection(&open_temporaries.section); }
  ~ListHeld() { LeaveCriticalSection(&open_temporaries.section); }
  ListHeld(const ListHeld&) = delete;
  ListHeld& operator=(const ListHeld&) = delete;
};

// The full path of `name`, lowercased; empty when it has none.
std::string full_path_lowercased(const std::string& name) {
  const DWORD size = GetFullPathNameA(name.c_str(), 0, nullptr, nullptr);
  std::string full(size, '\0');
  const DWORD length = size == 0 ? 0 : GetFullPathNameA(name.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) {
    return {};
  }
  full.resize(length);
  lower_in_place(full.data(), full.data() + full.size());
  return full;
}

// Whether the file of `full_path` (full, lowercased) is one of this
// process's own temporary files.
bool is_open_temporary(const std::string& full_path) {
  const std::vector<std::string>& names = open_temporaries.names;
  return std::any_of(names.begin(), names.end(), [&full_path](const std::string& name) {
    return full_path_lowercased(name) == full_path;
  });
}

void forget_temporary(const std::string& name) {
  std::vector<std::string>& names = open_temporaries.names;
  const auto found = std::find(names.begin(), names.end(), name);
  if (found != names.end()) {
    names.erase(found);
  }
}

// Removes what is left and ends the process as the console's own handler
// ends a program stopped by Ctrl-C. The process is ended at once, so that
// no other thread of it runs into a lock the stopped run held.
BOOL WINAPI remove_temporaries_and_stop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  EnterCriticalSection(&open_temporaries.section);
  for (const std::string& name : open_temporaries.names) {
    DeleteFileA(name.c_str());
  }
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

// The system's own text for an error, without its line end.
std::string system_text(DWORD error) {
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string result = length > 0 && text != nullptr ? std::string(text, length)
                                                     : "Systemfehler " + std::to_string(error);
  LocalFree(text);
  while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                             result.back() == ' ' || result.back() == '\t')) {
    result.pop_back();
  }
  return result;
}

bool failed_with(std::string& failure, DWORD error) {
  failure = system_text(error);
  return false;
}

// The temporary files in a directory are named "~nm", the process id, "_",
// eight random hexadecimal digits, ".tmp": a pattern no operator's file
// has, so that only our own are ever removed as leftovers. The search
// pattern finds more; is_temporary_name keeps exactly ours.
constexpr std::string_view temporary_prefix = "~nm";
constexpr std::string_view temporary_suffix = ".tmp";
constexpr std::size_t temporary_random_digits = 8;
constexpr const char* temporary_search = "~nm*.tmp";
constexpr const char* lock_file_name = "~nodemill.lck";

bool is_lowercase_hex_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f');
}

bool is_temporary_name(std::string_view name) {
  const std::size_t fixed =
      temporary_prefix.size() + 1 + temporary_random_digits + temporary_suffix.size();
  if (name.size() <= fixed || name.substr(0, temporary_prefix.size()) != temporary_prefix ||
      name.substr(name.size() - temporary_suffix.size()) != temporary_suffix) {
    return false;
  }
  name.remove_prefix(temporary_prefix.size());
  name.remove_suffix(temporary_suffix.size());
  const std::string_view random = name.substr(name.size() - temporary_random_digits);
  const std::string_view process = name.substr(0, name.size() - random.size() - 1);
  return name[process.size()] == '_' && process.size() <= 10 && process[0] != '0' &&
         all_digits(process) && std::all_of(random.begin(), random.end(), is_lowercase_hex_digit);
}

// Eight hexadecimal digits that differ from call to call and from process
// to process: the clock's finest count, mixed (xorshift) with the process
// id and a count of the calls. Uniqueness itself comes from CREATE_NEW.
std::string random_hex_digits() {
  static std::uint32_t state = 0;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  state ^= static_cast<std::uint32_t>(counter.QuadPart) ^ (GetCurrentProcessId() << 16) ^
           GetTickCount() ^ 0x9e3779b9U;
  for (int round = 0; round < 3; ++round) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
  }
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(state));
  return digits;
}

platform::InputFailure system_failure(DWORD code) {
  return {code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND, system_text(code)};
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

// A directory's lock is a lock file in it, opened for this process alone
// and deleted by the system once it is closed, so that it vanishes with the
// process, however that ends. While one process has it open, no other can
// open it.
bool find_lock_directory(const std::string& path, platform::DirectoryLock& lock) {
  if (path.empty() || ends_in_separator(path)) {
    return failed_with(lock.failure, path.empty() ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
  }
  std::string directory = directory_part(path);
  if (directory.empty()) {
    directory = ".";
  }
  std::string full = full_path_lowercased(directory);
  if (full.empty()) {
    return failed_with(lock.failure, GetLastError());
  }
  const DWORD attributes = GetFileAttributesA(full.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return failed_with(lock.failure, GetLastError());
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return failed_with(lock.failure, ERROR_DIRECTORY);
  }
  if (!ends_in_separator(full)) {
    full += '\\';
  }
  // The file system ignores letter case, so one spelling serves for all.
  lock.directory = full;
  return true;
}

platform::LockResult lock_directory(platform::DirectoryLock& lock, int wait_seconds) {
  const std::string name = lock.directory + lock_file_name;
  const DWORD start = GetTickCount();
  const DWORD wait = static_cast<DWORD>(wait_seconds) * 1000;
  for (;;) {
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      lock.handle = reinterpret_cast<std::intptr_t>(handle);
      return platform::LockResult::taken;
    }
    // Another process has the file open; or it has just closed it, and the
    // file is being deleted.
    const DWORD error = GetLastError();
    const bool held = error == ERROR_SHARING_VIOLATION ||
                      (error == ERROR_ACCESS_DENIED &&
                       GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (!held || GetTickCount() - start >= wait) {
      failed_with(lock.failure, error);
      return held ? platform::LockResult::busy : platform::LockResult::failed;
    }
    Sleep(50);
  }
}

void remove_stale_temporaries(const platform::DirectoryLock& lock) {
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((lock.directory + temporary_search).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  std::vector<std::string> names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        is_temporary_name(found.cFileName)) {
      std::string name = lock.directory + found.cFileName;
      lower_in_place(name.data(), name.data() + name.size());
      names.push_back(name);
    }
  } while (FindNextFileA(search, &found));
  FindClose(search);
  const ListHeld held;
  for (const std::string& name : names) {
    if (!is_open_temporary(name)) {
      DeleteFileA(name.c_str());
    }
  }
}

void unlock_directory(platform::DirectoryLock& lock) {
  if (lock.handle != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(lock.handle));
    lock.handle = -1;
  }
}

// Creates a new, empty file next to `path` under a name no other file has.
// Windows refuses to replace a read-only file; Wine would not, so the check
// is made here for both alike. A hidden or system file stays hidden or
// system: the temporary file is created with those attributes. A
// symbolic link at `path` is replaced, whatever the file's `link` says:
// MoveFileEx renames over the link itself.
bool create_beside(const std::string& path, platform::TemporaryFile& file) {
  if (path.empty()) {
    return failed_with(file.failure, ERROR_PATH_NOT_FOUND);
  }
  if (ends_in_separator(path)) {
    return failed_with(file.failure, ERROR_ACCESS_DENIED);
  }
  const DWORD old_attributes = GetFileAttributesA(path.c_str());
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  if (old_attributes != INVALID_FILE_ATTRIBUTES) {
    if ((old_attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return failed_with(file.failure, ERROR_ACCESS_DENIED);
    }
    const DWORD kept = old_attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (kept != 0) {
      attributes = kept;
    }
  }
  const std::string stem = directory_part(path) + std::string(temporary_prefix) +
                           std::to_string(GetCurrentProcessId()) + "_";
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = stem + random_hex_digits() + std::string(temporary_suffix);
    std::string listed = name;
    const ListHeld held;
    open_temporaries.names.reserve(open_temporaries.names.size() + 1);
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, attributes, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      open_temporaries.names.push_back(std::move(listed));
      file.target = path;
      file.name = name;
      file.handle = reinterpret_cast<std::intptr_t>(handle);
      return true;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      return failed_with(file.failure, error);
    }
  }
  return failed_with(file.failure, ERROR_FILE_EXISTS);
}

bool write_all(platform::TemporaryFile& file, const char* data, std::size_t size) {
  const std::size_t most = std::size_t{1} << 30;  // fits a DWORD on every build
  while (size > 0) {
    DWORD written = 0;
    const DWORD wanted = static_cast<DWORD>(size < most ? size : most);
    if (!WriteFile(handle_of(file), data, wanted, &written, nullptr)) {
      return failed_with(file.failure, GetLastError());
    }
    if (written == 0) {
      return failed_with(file.failure, ERROR_WRITE_FAULT);
    }
    data += written;
    size -= written;
  }
  return true;
}

// In the text mode each line feed is written as carriage return and line
// feed, as the C runtime's text mode would; every other byte as it is.
bool write_text(platform::TemporaryFile& file, std::string_view bytes) {
  if (file.mode == platform::WriteMode::exact) {
    return write_all(file, bytes.data(), bytes.size());
  }
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (const char c : bytes) {
    if (c == '\n') {
      text += '\r';
    }
    text += c;
  }
  return write_all(file, text.data(), text.size());
}

bool flush_to_disk(platform::TemporaryFile& file) {
  return FlushFileBuffers(handle_of(file)) != 0 || failed_with(file.failure, GetLastError());
}

bool close_file(platform::TemporaryFile& file) {
  const HANDLE handle = handle_of(file);
  file.handle = -1;
  return CloseHandle(handle) != 0 || failed_with(file.failure, GetLastError());
}

bool rename_over_target(platform::TemporaryFile& file) {
  const ListHeld held;
  if (!MoveFileExA(file.name.c_str(), file.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return failed_with(file.failure, GetLastError());
  }
  forget_temporary(file.name);
  return true;
}

// MoveFileEx with MOVEFILE_WRITE_THROUGH returns once the rename is on
// the disk; nothing is left to flush.
bool flush_directory(platform::TemporaryFile&) {
  return true;
}

bool remove_file(const platform::TemporaryFile& file) {
  const ListHeld held;
  const bool removed = DeleteFileA(file.name.c_str()) != 0;
  if (removed || GetLastError() == ERROR_FILE_NOT_FOUND) {
    forget_temporary(file.name);
  }
  return removed;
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

// A folder's read-only attribute does not keep files out of it, and its
// access rights are only known by trying, which would write: a folder
// that is there counts as writable.
bool directory_is_writable(const std::string& directory, std::string& reason) {
  std::string folder = directory;
  if (folder.size() > 3 && ends_in_separator(folder)) {
    folder.pop_back();
  }
  const DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return failed_with(reason, GetLastError());
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return failed_with(reason, ERROR_DIRECTORY);
  }
  return true;
}

bool paths_in_ansi_code_page() {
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
    reason = code != 0 ? system_text(code) : std::string(std::strerror(errno != 0 ? errno : EIO));
    return false;
  }
  return true;
}

FileSystem real_file_system() {
  FileSystem files;
  files.find_lock_directory = find_lock_directory;
  files.lock_directory = lock_directory;
  files.remove_stale_temporaries = remove_stale_temporaries;
  files.unlock_directory = unlock_directory;
  files.create_beside = create_beside;
  files.write = write_text;
  files.flush_to_disk = flush_to_disk;
  files.close = close_file;
  files.rename_over_target = rename_over_target;
  files.flush_directory = flush_directory;
  files.remove = remove_file;
  return files;
}

// Windows has no signal for a file size limit; a stop from the console is
// handled (see the top).
void prepare_process() {
  SetConsoleCtrlHandler(remove_temporaries_and_stop, TRUE);
}

// The stop handler waits for the section of the list, which is held
// while `work` runs (and may be taken again inside it, by the same thread).
void hold_stops_during(const std::function<void()>& work) {
  const ListHeld held;
  work();
}

// The section is kept: no file can be made or renamed after this.
void end_process_now(int status) {
  EnterCriticalSection(&open_temporaries.section);
  for (const std::string& name : open_temporaries.names) {
    DeleteFileA(name.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(status);
}

void write_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void write_stderr(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
