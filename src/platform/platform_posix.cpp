// The platform layer on POSIX systems.
//
// Configured paths arrive lowercased, which the systems Nodemill comes from
// do not mind but a POSIX file system does. A path that does not exist as
// written is therefore looked up without regard to letter case, component
// by component: an exact match first, then the first match in byte order.
// A component with no match, and everything after it, stays as written, so
// a new file gets the name it was given.
//
// The temporary files that exist at any moment are kept in one list, so
// that a run stopped by SIGTERM, SIGINT or SIGHUP can remove them before it
// ends. The list is changed only while those signals are blocked, together
// with the creation, rename or removal of its file, so the stop handler
// never sees it half-changed, nor a name without its file; the handler only
// unlinks the names it holds, which is safe in a signal handler.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/sysmacros.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "text/messages.h"
#include "text/primitives.h"

namespace {

// The name every temporary file gets: ".nodemill-", the process id, "-",
// six random letters or digits (mkstemps' own), ".tmp". It is short, so
// that even a target whose name is as long as the file system allows can
// be replaced, and of a pattern no operator's file has (".nodemill-backup"
// is not of it), so that only our own are ever removed as leftovers.
constexpr std::string_view temporary_prefix = ".nodemill-";
constexpr std::string_view temporary_random = "XXXXXX";
constexpr std::string_view temporary_suffix = ".tmp";

// The temporary files of this process that exist now (see the top).
std::vector<std::string> open_temporaries;

constexpr int stop_signals[] = {SIGTERM, SIGINT, SIGHUP};

// Holds the stop signals back for as long as it lives; one that comes
// meanwhile is handled once they are let through again.
struct StopsHeldBack {
  sigset_t previous;
  StopsHeldBack() {
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal_number : stop_signals) {
      sigaddset(&stops, signal_number);
    }
    sigprocmask(SIG_BLOCK, &stops, &previous);
  }
  ~StopsHeldBack() { sigprocmask(SIG_SETMASK, &previous, nullptr); }
  StopsHeldBack(const StopsHeldBack&) = delete;
  StopsHeldBack& operator=(const StopsHeldBack&) = delete;
};

void forget_temporary(const std::string& name) {
  const auto found = std::find(open_temporaries.begin(), open_temporaries.end(), name);
  if (found != open_temporaries.end()) {
    open_temporaries.erase(found);
  }
}

// Whether the file at `path` is one of this process's own temporary files,
// whichever way their names were written.
bool is_open_temporary(const std::string& path) {
  struct stat wanted;
  if (::lstat(path.c_str(), &wanted) != 0) {
    return false;
  }
  return std::any_of(open_temporaries.begin(), open_temporaries.end(),
                     [&wanted](const std::string& name) {
                       struct stat own;
                       return ::lstat(name.c_str(), &own) == 0 && own.st_dev == wanted.st_dev &&
                              own.st_ino == wanted.st_ino;
                     });
}

// Removes what is left, then ends the process by the same signal at its
// default action, so that whoever started it sees how it ended. The signal
// is held back while this runs; it is raised again and takes effect as
// soon as this returns.
extern "C" void remove_temporaries_and_stop(int signal_number) {
  for (const std::string& name : open_temporaries) {
    ::unlink(name.c_str());
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  ::raise(signal_number);
}

void handle_stop_signal(int signal_number) {
  struct sigaction current {};
  if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_stop;
  sigemptyset(&action.sa_mask);
  for (const int other : stop_signals) {
    sigaddset(&action.sa_mask, other);
  }
  sigaction(signal_number, &action, nullptr);
}

std::string system_text(int error) {
  return std::strerror(error);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Reads the names of a directory, without "." and "..". Returns false
// when it cannot be read to its end, with the system's error in `error`.
bool read_names(const std::string& directory, std::vector<std::string>& names, int& error) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    error = errno;
    return false;
  }
  // readdir tells its end from a failure only by errno.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") {
      names.push_back(name);
    }
    errno = 0;
  }
  error = errno;
  ::closedir(dir);
  return error == 0;
}

// The reason of a failure with the system's error `code`.
platform::InputFailure system_failure(int code) {
  return {code == ENOENT, std::strerror(code)};
}

// What open_for_reading refuses on purpose, in the program's words.
platform::InputFailure refused_kind(mode_t mode) {
  namespace reason = message::input_reason;
  if (S_ISFIFO(mode)) {
    return {false, std::string(reason::pipe)};
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return {false, std::string(reason::device)};
  }
  if (S_ISSOCK(mode)) {
    return {false, std::string(reason::socket)};
  }
  return {false, std::string(reason::not_regular)};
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
  int error = 0;
  if (!read_names(directory, names, error)) {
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

// The file a write to `path` replaces by the rule `link`: for an output
// file the link's target, for a list made in the nodelist folder the
// directory entry itself, a link included.
std::string replaced_path(const std::string& path, platform::LinkAtName link) {
  const std::string resolved = resolve_letter_case(path);
  return link == platform::LinkAtName::followed ? link_target(resolved) : resolved;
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

bool failed_with(std::string& failure, int error) {
  failure = system_text(error);
  return false;
}

// The lock is the system's advisory lock (flock) on the directory itself,
// so no lock file is made, and the lock stays with the directory while its
// files are renamed. It ends with its descriptor, and so with the process.
bool find_lock_directory(const std::string& path, platform::DirectoryLock& lock) {
  if (path.empty()) {
    return failed_with(lock.failure, ENOENT);
  }
  const std::string target = replaced_path(path, lock.link);
  char* real = ::realpath(directory_of(target).c_str(), nullptr);
  if (real == nullptr) {
    return failed_with(lock.failure, errno);
  }
  lock.directory = real;
  std::free(real);
  return true;
}

// The process that holds the flock on the file of `fd`, where the system
// tells: Linux lists every lock in /proc/locks, as "N: FLOCK ADVISORY
// WRITE PID MAJOR:MINOR:INODE START END"; 0 elsewhere, or when not found.
long flock_holder(int fd) {
#ifdef __linux__
  struct stat st;
  std::FILE* locks = std::fopen("/proc/locks", "r");
  if (locks == nullptr || ::fstat(fd, &st) != 0) {
    if (locks != nullptr) {
      std::fclose(locks);
    }
    return 0;
  }
  long found = 0;
  char line[256];
  while (found == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char kind[16];
    long pid = 0;
    unsigned device_major = 0;
    unsigned device_minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(line, "%*s %15s %*s %*s %ld %x:%x:%llu", kind, &pid, &device_major,
                    &device_minor, &inode) == 5 &&
        std::strcmp(kind, "FLOCK") == 0 && inode == static_cast<unsigned long long>(st.st_ino) &&
        device_major == major(st.st_dev) && device_minor == minor(st.st_dev)) {
      found = pid;
    }
  }
  std::fclose(locks);
  return found;
#else
  static_cast<void>(fd);
  return 0;
#endif
}

void pause_briefly() {
  const timespec pause{0, 50 * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

platform::LockResult lock_directory(platform::DirectoryLock& lock, int wait_seconds) {
  const int fd = ::open(lock.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    failed_with(lock.failure, errno);
    return platform::LockResult::failed;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait_seconds);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) {
      continue;
    }
    if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
      if (error == EWOULDBLOCK) {
        lock.holder = flock_holder(fd);
      }
      ::close(fd);
      failed_with(lock.failure, error);
      return error == EWOULDBLOCK ? platform::LockResult::busy : platform::LockResult::failed;
    }
    pause_briefly();
  }
  lock.handle = fd;
  return platform::LockResult::taken;
}

bool is_ascii_letter_or_digit(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Exactly the pattern create_beside names its files by (see the top).
bool is_temporary_name(std::string_view name) {
  const std::size_t fixed =
      temporary_prefix.size() + 1 + temporary_random.size() + temporary_suffix.size();
  if (name.size() <= fixed || name.substr(0, temporary_prefix.size()) != temporary_prefix ||
      name.substr(name.size() - temporary_suffix.size()) != temporary_suffix) {
    return false;
  }
  name.remove_prefix(temporary_prefix.size());
  name.remove_suffix(temporary_suffix.size());
  const std::string_view random = name.substr(name.size() - temporary_random.size());
  const std::string_view process = name.substr(0, name.size() - random.size() - 1);
  return name[process.size()] == '-' && process.size() <= 10 && process[0] != '0' &&
         all_digits(process) && std::all_of(random.begin(), random.end(), is_ascii_letter_or_digit);
}

std::string temporary_template_in(const std::string& directory) {
  return message::joined({directory, temporary_prefix, std::to_string(::getpid()), "-",
                          temporary_random, temporary_suffix});
}

void remove_stale_temporaries(const platform::DirectoryLock& lock) {
  std::vector<std::string> names;
  int error = 0;
  // What a directory read part-way lists is still swept.
  static_cast<void>(read_names(lock.directory, names, error));
  for (const std::string& name : names) {
    const std::string path = joined(lock.directory, name);
    struct stat st;
    if (is_temporary_name(name) && !is_open_temporary(path) && ::lstat(path.c_str(), &st) == 0 &&
        S_ISREG(st.st_mode)) {
      ::unlink(path.c_str());
    }
  }
}

void unlock_directory(platform::DirectoryLock& lock) {
  if (lock.handle >= 0) {
    ::close(static_cast<int>(lock.handle));
    lock.handle = -1;
  }
}

// Where the file system cannot hold permission bits (FAT, some network
// shares), the new file keeps those it was given.
bool mode_cannot_be_held(int error) {
  return error == ENOSYS || error == EPERM || error == ENOTSUP || error == EOPNOTSUPP;
}

// The temporary file gets the old file's owner and group where this
// process may give them (root replacing a file of the mailer's user), else
// at least the group, and the old file's permission bits; a new file gets
// those of any file the process creates.
bool create_beside(const std::string& path, platform::TemporaryFile& file) {
  if (path.empty()) {
    return failed_with(file.failure, ENOENT);
  }
  const std::string target = replaced_path(path, file.link);
  // A link whose place is taken is replaced as a file of its own would be
  // made: nothing of its target is carried over.
  struct stat old_file;
  const bool exists_at_name = ::lstat(target.c_str(), &old_file) == 0;
  const bool replacing_link = exists_at_name && S_ISLNK(old_file.st_mode);
  const bool replacing =
      !replacing_link && (exists_at_name || ::stat(target.c_str(), &old_file) == 0);
  if (replacing && S_ISDIR(old_file.st_mode)) {
    return failed_with(file.failure, EISDIR);
  }
  if (replacing && !S_ISREG(old_file.st_mode)) {
    file.failure = message::not_a_regular_file;
    return false;
  }
  const mode_t mode = replacing ? (old_file.st_mode & 07777) : new_file_mode();
  const std::size_t slash = target.rfind('/');
  const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string temporary = temporary_template_in(directory);
  // Room for the name in the list is made before the file exists, so that
  // the file and its name in the list come into being together; the list
  // grows with the signals held back, as the handler reads it.
  std::string listed = temporary;
  int fd = -1;
  {
    const StopsHeldBack held;
    open_temporaries.reserve(open_temporaries.size() + 1);
    fd = ::mkstemps(temporary.data(), static_cast<int>(temporary_suffix.size()));
    if (fd < 0) {
      return failed_with(file.failure, errno);
    }
    std::copy(temporary.begin(), temporary.end(), listed.begin());
    open_temporaries.push_back(std::move(listed));
  }
  file.target = target;
  file.name = temporary;
  file.handle = fd;
  if (replacing && ::fchown(fd, old_file.st_uid, old_file.st_gid) != 0) {
    static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), old_file.st_gid));
  }
  // The permission bits apply to later opens only, so a read-only mode
  // does not stop the writes through this descriptor.
  if (::fchmod(fd, mode) != 0 && !mode_cannot_be_held(errno)) {
    failed_with(file.failure, errno);
    ::close(fd);
    const StopsHeldBack held;
    ::unlink(temporary.c_str());
    forget_temporary(temporary);
    file.handle = -1;
    return false;
  }
  return true;
}

int descriptor_of(const platform::TemporaryFile& file) {
  return static_cast<int>(file.handle);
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
    if (n < 0) {
      return failed_with(file.failure, errno);
    }
    if (n == 0) {
      return failed_with(file.failure, EIO);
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
  return result == 0 || failed_with(file.failure, errno);
}

// A descriptor is released by close even when close reports an error, so
// it is never closed twice.
bool close_file(platform::TemporaryFile& file) {
  const int fd = descriptor_of(file);
  file.handle = -1;
  return ::close(fd) == 0 || failed_with(file.failure, errno);
}

bool rename_over_target(platform::TemporaryFile& file) {
  const StopsHeldBack held;
  if (::rename(file.name.c_str(), file.target.c_str()) != 0) {
    return failed_with(file.failure, errno);
  }
  forget_temporary(file.name);
  return true;
}

// The new name reaches the disk with the directory: until the directory
// is flushed, a power failure can bring back the earlier file, or leave
// the temporary one.
bool flush_directory(platform::TemporaryFile& file) {
  const int directory =
      ::open(directory_of(file.target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0) {
    return failed_with(file.failure, errno);
  }
  int result = 0;
  do {
    result = ::fsync(directory);
  } while (result != 0 && errno == EINTR);
  const int error = errno;
  ::close(directory);
  return result == 0 || failed_with(file.failure, error);
}

bool remove_file(const platform::TemporaryFile& file) {
  const StopsHeldBack held;
  const bool removed = ::unlink(file.name.c_str()) == 0;
  if (removed || errno == ENOENT) {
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
    failure = system_failure(ENOENT);
    return false;
  }
  const std::string resolved = resolve_letter_case(directory);
  std::vector<std::string> names;
  int error = 0;
  if (!read_names(resolved, names, error)) {
    failure = system_failure(error);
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

bool directory_is_writable(const std::string& directory, std::string& reason) {
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    reason = system_text(errno);
    return false;
  }
  return true;
}

bool paths_in_ansi_code_page() {
  return false;
}

int current_local_year() {
  return local_year_of(std::time(nullptr));
}

std::FILE* open_for_reading(const std::string& path, InputFailure& failure) {
  if (path.empty()) {
    failure = system_failure(ENOENT);
    return nullptr;
  }
  // Only a regular file is read, or a directory, whose reading fails. A
  // named pipe would make the opening wait for a writer and the reading
  // wait for data, a device such as /dev/zero would never end, so neither
  // is taken. A device is not even opened (opening some has effects of its
  // own), and the opening never waits; what was opened is checked again.
  const std::string resolved = resolve_letter_case(path);
  struct stat st;
  if (::stat(resolved.c_str(), &st) != 0) {
    failure = system_failure(errno);
    return nullptr;
  }
  if (!is_readable_kind(st.st_mode)) {
    failure = refused_kind(st.st_mode);
    return nullptr;
  }
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    failure = system_failure(errno);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    failure = system_failure(errno);
    ::close(fd);
    return nullptr;
  }
  if (!is_readable_kind(st.st_mode)) {
    failure = refused_kind(st.st_mode);
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "rb");
  if (file == nullptr) {
    failure = system_failure(errno);
    ::close(fd);
  }
  return file;
}

bool read_bytes(std::FILE* file, char* into, std::size_t size, std::size_t& got,
                std::string& reason) {
  errno = 0;
  got = std::fread(into, 1, size, file);
  if (got < size && std::ferror(file) != 0) {
    reason = std::strerror(errno != 0 ? errno : EIO);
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
  files.write = write_bytes;
  files.flush_to_disk = flush_to_disk;
  files.close = close_file;
  files.rename_over_target = rename_over_target;
  files.flush_directory = flush_directory;
  files.remove = remove_file;
  return files;
}

// Without SIGXFSZ ignored, a write past the limit ends the process by
// that signal; with it ignored, the write fails with EFBIG.
void prepare_process() {
  static_cast<void>(::signal(SIGXFSZ, SIG_IGN));
  for (const int signal_number : stop_signals) {
    handle_stop_signal(signal_number);
  }
}

void hold_stops_during(const std::function<void()>& work) {
  const StopsHeldBack held;
  work();
}

void end_process_now(int status) {
  {
    const StopsHeldBack held;
    for (const std::string& name : open_temporaries) {
      ::unlink(name.c_str());
    }
    open_temporaries.clear();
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
