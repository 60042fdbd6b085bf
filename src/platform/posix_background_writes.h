// The writing of an output file on POSIX, which runs beside the program:
// the bytes written are gathered into stretches, and each stretch is
// handed to the system's asynchronous I/O, which writes it, and now and
// then flushes the file to the disk, while the program goes on reading
// the nodelist. The commit then waits only for the last stretch and its
// flush. Used by platform_posix.cpp only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/platform.h"

struct aiocb;

// One write or flush handed to the system, and the room of a write's
// bytes, which must stay where it is until the write has ended.
struct BackgroundRequest {
  std::unique_ptr<aiocb> control;
  std::vector<char> bytes;  // a write's room; empty for a flush
};

// Everything written into one file so far. A failure of any write or
// flush is remembered: a later flush of the same file can succeed without
// the data that the failed one lost, so every later write and the commit
// fail instead.
struct platform::WritingState {
  std::vector<char> gathered;     // room for a stretch of bytes not yet handed to the system
  std::size_t gathered_size = 0;  // bytes in it
  std::deque<BackgroundRequest> under_way;  // oldest first
  std::vector<std::vector<char>> spare;     // the room of ended writes, for the next stretches
  std::uint64_t handed_on = 0;              // bytes handed to the system: where `gathered` begins
  std::uint64_t flush_started = 0;          // `handed_on` when the last flush was handed on
  bool failed = false;

  WritingState();
  WritingState(const WritingState&) = delete;
  WritingState& operator=(const WritingState&) = delete;
  // The system uses the requests' controls and bytes until they end.
  ~WritingState();
};

// Adds `bytes` to the file with descriptor `fd`; hands on each stretch
// that is full. False when this or an earlier write or flush failed.
bool write_in_background(int fd, platform::WritingState& state, std::string_view bytes);

// Hands on what is gathered, then waits until every write and flush has
// ended. False when any of them failed; the bytes are then not all in the
// file, or not all on the disk.
bool finish_background_writes(int fd, platform::WritingState& state);

// Waits until every write and flush has ended, without handing on more;
// after this the descriptor is no longer used.
void stop_background_writes(platform::WritingState& state);
