// Writing beside the program, by POSIX asynchronous I/O. Two costs of an
// output file would otherwise be the program's own: the system's work of
// taking the bytes of each write into its cache, and the flush to disk at
// the commit, which takes about as long as the data written since the
// last flush takes to reach the disk, whether the system had written it
// back already or not. Both go to the system's I/O helper: each stretch of
// bytes is written there, and after each stretch of a few more the file
// is flushed there, so the commit finds only the last stretch left, and
// the file's size.
//
// The requests of one file run one after another, in the order given. A
// few are under way at a time, each with room of its own; more wait for
// the oldest to end, which bounds the memory held.
#include "platform/posix_background_writes.h"

#include <aio.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

namespace {

// Bytes gathered before they are handed to the system as one write.
constexpr std::size_t write_stretch = std::size_t{256} << 10;
// Bytes handed on between two flushes started.
constexpr std::uint64_t flush_stretch = std::uint64_t{1} << 20;
// Requests under way at once, writes and flushes.
constexpr std::size_t most_under_way = 4;

std::unique_ptr<aiocb> control_for(int fd) {
  auto control = std::make_unique<aiocb>();
  control->aio_fildes = fd;
  control->aio_sigevent.sigev_notify = SIGEV_NONE;
  return control;
}

bool has_ended(const BackgroundRequest& request) {
  return ::aio_error(request.control.get()) != EINPROGRESS;
}

// Waits until the oldest request has ended, takes its result and keeps its
// room for a later stretch. A write has succeeded when all its bytes are
// in the file, a flush (of no bytes) when it reports no error.
void end_oldest(platform::WritingState& state) {
  BackgroundRequest& oldest = state.under_way.front();
  aiocb* const control = oldest.control.get();
  const aiocb* const controls[] = {control};
  while (!has_ended(oldest)) {
    // A signal ends the wait early; it is taken up again.
    static_cast<void>(::aio_suspend(controls, 1, nullptr));
  }
  const ssize_t result = ::aio_return(control);
  if (result < 0 || static_cast<std::size_t>(result) != control->aio_nbytes) {
    state.failed = true;
  }
  if (!oldest.bytes.empty()) {
    state.spare.push_back(std::move(oldest.bytes));
  }
  state.under_way.pop_front();
}

// Takes the results of the requests that have ended, oldest first.
void end_finished(platform::WritingState& state) {
  while (!state.under_way.empty() && has_ended(state.under_way.front())) {
    end_oldest(state);
  }
}

// Writes `bytes` at `offset` here and now, as the system could not take
// the request.
bool write_here(const aiocb& write) {
  const char* const bytes = static_cast<const char*>(const_cast<const void*>(write.aio_buf));
  std::size_t done = 0;
  while (done < write.aio_nbytes) {
    const ssize_t n = ::pwrite(write.aio_fildes, bytes + done, write.aio_nbytes - done,
                               write.aio_offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Hands a request to the system once there is room for one more.
void hand_on(platform::WritingState& state, BackgroundRequest request, bool is_flush) {
  while (state.under_way.size() >= most_under_way) {
    end_oldest(state);
  }
  const bool taken = is_flush ? ::aio_fsync(O_DSYNC, request.control.get()) == 0
                              : ::aio_write(request.control.get()) == 0;
  if (taken) {
    state.under_way.push_back(std::move(request));
    return;
  }
  // A flush that the system does not take now is left to the commit's.
  if (!is_flush && !write_here(*request.control)) {
    state.failed = true;
  }
}

// Hands the gathered bytes on as one write, and after every flush stretch
// a flush.
void hand_on_gathered(int fd, platform::WritingState& state) {
  if (state.gathered_size == 0) {
    return;
  }
  BackgroundRequest write{control_for(fd), std::move(state.gathered)};
  write.control->aio_buf = write.bytes.data();
  write.control->aio_nbytes = state.gathered_size;
  write.control->aio_offset = static_cast<off_t>(state.handed_on);
  state.handed_on += state.gathered_size;
  state.gathered_size = 0;
  if (state.spare.empty()) {
    state.gathered = std::vector<char>(write_stretch);
  } else {
    state.gathered = std::move(state.spare.back());
    state.spare.pop_back();
  }
  hand_on(state, std::move(write), false);
  if (state.handed_on - state.flush_started >= flush_stretch) {
    state.flush_started = state.handed_on;
    hand_on(state, BackgroundRequest{control_for(fd), {}}, true);
  }
}

}  // namespace

bool write_in_background(int fd, platform::WritingState& state, std::string_view bytes) {
  while (!bytes.empty() && !state.failed) {
    const std::size_t taken = std::min(write_stretch - state.gathered_size, bytes.size());
    std::memcpy(state.gathered.data() + state.gathered_size, bytes.data(), taken);
    state.gathered_size += taken;
    bytes.remove_prefix(taken);
    if (state.gathered_size == write_stretch) {
      hand_on_gathered(fd, state);
    }
  }
  end_finished(state);
  return !state.failed;
}

bool finish_background_writes(int fd, platform::WritingState& state) {
  if (!state.failed) {
    hand_on_gathered(fd, state);
  }
  stop_background_writes(state);
  return !state.failed;
}

void stop_background_writes(platform::WritingState& state) {
  while (!state.under_way.empty()) {
    end_oldest(state);
  }
}

platform::WritingState::WritingState() : gathered(write_stretch) {}

platform::WritingState::~WritingState() {
  stop_background_writes(*this);
}
