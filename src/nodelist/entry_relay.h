// Hands the flagged entries of a scan on to their sink on a thread of
// their own, so that the reading of the nodelist and the work on its
// entries (host extraction, the output lines) go on side by side instead
// of one after the other.
//
// The scanning thread copies each entry into the batch it fills; a full
// batch goes to the worker, which gives its entries to the sink one by
// one, in the order they came, and returns the emptied batch for reuse.
// Only a few batches exist at a time: a scan that runs ahead waits for
// the worker, so the memory held stays the same whatever the nodelist's
// size. The sink sees the same entries in the same order as when the
// scanner calls it directly; only the thread differs, and everything the
// sink wrote is complete and visible to the caller once
// finish_entry_relay has returned. Where the machine has a single
// processor, or no thread can be started, the entries go to the sink at
// once, on the scanning thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "nodelist/scanner.h"
#include "text/function_ref.h"

// Entries copied one after another: for each, its address, then its line.
struct EntryBatch {
  std::string bytes;
  struct Sizes {
    std::size_t address = 0;
    std::size_t line = 0;
  };
  std::vector<Sizes> entries;
};

// What one thread changes often lies apart from what the other reads, a
// cache line (64 bytes on the usual processors) or more away, so that the
// threads do not take the line from each other at every entry.
constexpr std::size_t cache_line = 64;

struct EntryRelay {
  FunctionRef<void(const FlaggedEntry& entry)> keep;  // the sink's, called on the worker
  alignas(cache_line) EntryBatch filling;             // the scanning thread's own

  // Shared by both threads, under `lock`.
  alignas(cache_line) std::mutex lock;
  std::condition_variable changed;
  std::deque<EntryBatch> full;    // batches for the worker, oldest first
  std::vector<EntryBatch> spare;  // emptied batches, for the scanning thread
  bool closing = false;           // no more batches will come
  std::thread worker;             // not joinable when the entries go to the sink at once

  EntryRelay() = default;
  EntryRelay(const EntryRelay&) = delete;
  EntryRelay& operator=(const EntryRelay&) = delete;
  ~EntryRelay();
};

// Starts the worker that gives the entries to `keep`, which must outlive
// the relay or the call of finish_entry_relay.
void start_entry_relay(EntryRelay& relay, FunctionRef<void(const FlaggedEntry& entry)> keep);

// Takes one entry of the scan; its views may be gone once this returns.
void relay_entry(EntryRelay& relay, const FlaggedEntry& entry);

// Hands on what is left and waits until the sink has had every entry
// taken and the worker has ended. Called more than once, the later calls
// do nothing.
void finish_entry_relay(EntryRelay& relay);
