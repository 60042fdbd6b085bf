// The platform layer on POSIX systems.
//
// Configured paths arrive lowercased, which the systems Nodemill comes from
// do not mind but a POSIX file system does. A path that does not exist as
// written is therefore looked up without regard to letter case, component
// by component: an exact match first, then the first match in byte order.
// A component with no match, and everything after it, stays as written, so
// a new file gets the name it was given.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/primitives.h"

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::string lowered(std::string text) {
  lower_in_place(text.data(), text.data() + text.size());
  return text;
}

// Reads the names of a directory, without "." and "..".
bool read_names(const std::string& directory, std::vector<std::string>& names) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  return true;
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) {
    return name;
  }
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The name in `directory` that equals `component` but for letter case,
// the first in byte order; empty when there is none.
std::string case_insensitive_match(const std::string& directory, const std::string& component) {
  std::vector<std::string> names;
  if (!read_names(directory, names)) {
    return {};
  }
  std::sort(names.begin(), names.end());
  const std::string wanted = lowered(component);
  for (const std::string& name : names) {
    if (lowered(name) == wanted) {
      return name;
    }
  }
  return {};
}

std::string resolve_letter_case(const std::string& path) {
  if (path.empty() || exists(path)) {
    return path;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  bool matching = true;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) {
      end = path.size();
    }
    const std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) {
      continue;
    }
    std::string next = joined(resolved, component);
    if (matching && !exists(next)) {
      const std::string match = case_insensitive_match(resolved, component);
      if (match.empty()) {
        matching = false;
      } else {
        next = joined(resolved, match);
      }
    }
    resolved = next;
  }
  if (path.back() == '/' && !resolved.empty() && resolved.back() != '/') {
    resolved += '/';
  }
  return resolved;
}

int local_year_of(std::time_t t) {
  std::tm local{};
  if (::localtime_r(&t, &local) == nullptr) {
    return 0;
  }
  return local.tm_year + 1900;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a write to `path` really replaces: a symbolic link is followed,
// so that the link itself stays and its target gets the new content.
std::string link_target(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      return path;
    }
    // The link's size is the length of its target; a target that grew
    // since lstat shows as a full buffer, and the buffer grows.
    std::vector<char> target(static_cast<std::size_t>(st.st_size) + 1);
    ssize_t n = 0;
    while ((n = ::readlink(path.c_str(), target.data(), target.size())) >= 0 &&
           static_cast<std::size_t>(n) == target.size()) {
      target.resize(target.size() * 2);
    }
    if (n <= 0) {
      return path;
    }
    const std::string link(target.data(), static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : joined(directory_of(path), link);
  }
  return path;
}

// A regular file or a directory: what open_for_reading takes.
bool is_readable_kind(mode_t mode) {
  return S_ISREG(mode) || S_ISDIR(mode);
}

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

int descriptor_of(const platform::TemporaryFile& file) {
  return static_cast<int>(file.handle);
}

// The temporary file gets the old file's owner and group where this
// process may give them (root replacing a file of the mailer's user), else
// at least the group, and the old file's permission bits; a new file gets
// those of any file the process creates.
bool create_beside(const std::string& path, platform::TemporaryFile& file) {
  if (path.empty()) {
    return false;
  }
  const std::string target = link_target(resolve_letter_case(path));
  struct stat old_file;
  const bool replacing = ::stat(target.c_str(), &old_file) == 0;
  if (replacing && !S_ISREG(old_file.st_mode)) {
    return false;
  }
  const mode_t mode = replacing ? (old_file.st_mode & 07777) : new_file_mode();
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  // A short temporary name, so that even a target whose name is as long
  // as the file system allows can be replaced.
  std::string temporary = directory + ".nodemill-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return false;
  }
  if (replacing && ::fchown(fd, old_file.st_uid, old_file.st_gid) != 0) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old_file.st_gid));
  }
  // The permission bits apply to later opens only, so a read-only mode
  // does not stop the writes through this descriptor.
  if (::fchmod(fd, mode) != 0) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  file.target = target;
  file.name = temporary;
  file.handle = fd;
  return true;
}

// Every this many bytes written, the system is asked to start writing
// them to the disk.
constexpr std::uint64_t writeback_step = std::uint64_t{4} << 20;

// Starts the writeback of the steps that the file's last write has
// completed, without waiting for it, so that the flush at the commit finds
// most of the file on its way to the disk already and waits for the tail
// alone. Only a hint: whether it is taken or not, the flush at the commit
// decides. Linux only; elsewhere the flush does all of it.
void start_writeback(const platform::TemporaryFile& file, std::uint64_t written_before) {
#if defined(__linux__) && defined(SYNC_FILE_RANGE_WRITE)
  const std::uint64_t steps_from = written_before / writeback_step * writeback_step;
  const std::uint64_t steps_to = file.written / writeback_step * writeback_step;
  if (steps_to > steps_from) {
    static_cast<void>(::sync_file_range(descriptor_of(file), static_cast<off_t>(steps_from),
                                        static_cast<off_t>(steps_to - steps_from),
                                        SYNC_FILE_RANGE_WRITE));
  }
#else
  static_cast<void>(file);
  static_cast<void>(written_before);
#endif
}

// A write may take fewer bytes than it was given, or be interrupted
// before it took any; it goes on with the rest.
bool write_bytes(platform::TemporaryFile& file, std::string_view bytes) {
  const std::uint64_t written_before = file.written;
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor_of(file), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    file.written += static_cast<std::uint64_t>(n);
  }
  start_writeback(file, written_before);
  return true;
}

bool flush_to_disk(platform::TemporaryFile& file) {
  int result = 0;
  do {
    result = ::fsync(descriptor_of(file));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

// A descriptor is released by close even when close reports an error, so
// it is never closed twice.
bool close_file(platform::TemporaryFile& file) {
  const int fd = descriptor_of(file);
  file.handle = -1;
  return ::close(fd) == 0;
}

bool rename_over_target(const platform::TemporaryFile& file) {
  return ::rename(file.name.c_str(), file.target.c_str()) == 0;
}

// The new name reaches the disk with the directory: until the directory
// is flushed, a power failure can bring back the earlier file, or leave
// the temporary one.
void flush_directory(const platform::TemporaryFile& file) {
  const int directory = ::open(directory_of(file.target).c_str(), O_RDONLY | O_DIRECTORY);
  if (directory >= 0) {
    static_cast<void>(::fsync(directory));
    ::close(directory);
  }
}

bool remove_file(const platform::TemporaryFile& file) {
  return ::unlink(file.name.c_str()) == 0;
}

}  // namespace

namespace platform {

bool list_directory(const std::string& directory, std::vector<DirEntry>& entries) {
  entries.clear();
  if (directory.empty()) {
    return false;
  }
  const std::string resolved = resolve_letter_case(directory);
  std::vector<std::string> names;
  if (!read_names(resolved, names)) {
    return false;
  }
  for (const std::string& name : names) {
    const std::string path = joined(resolved, name);
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) {
      continue;
    }
    entries.push_back({name, local_year_of(st.st_mtime)});
  }
  return true;
}

int current_local_year() {
  return local_year_of(std::time(nullptr));
}

std::FILE* open_for_reading(const std::string& path) {
  if (path.empty()) {
    return nullptr;
  }
  // Only a regular file is read, or a directory, whose reading fails. A
  // named pipe would make the opening wait for a writer and the reading
  // wait for data, a device such as /dev/zero would never end, so neither
  // is taken. A device is not even opened (opening some has effects of its
  // own), and the opening never waits; what was opened is checked again.
  const std::string resolved = resolve_letter_case(path);
  struct stat st;
  if (::stat(resolved.c_str(), &st) != 0 || !is_readable_kind(st.st_mode)) {
    return nullptr;
  }
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !is_readable_kind(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    ::close(fd);
  }
  return file;
}

FileSystem real_file_system() {
  return FileSystem{create_beside,      write_bytes,     flush_to_disk, close_file,
                    rename_over_target, flush_directory, remove_file};
}

// Without this, a write past the limit ends the process by SIGXFSZ; with
// it ignored, the write fails with EFBIG.
void prepare_process() {
  static_cast<void>(::signal(SIGXFSZ, SIG_IGN));
}

void write_stdout(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

void write_stderr(std::string_view text) {
  std::fflush(stdout);
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace platform
