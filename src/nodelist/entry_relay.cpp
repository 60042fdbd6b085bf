#include "nodelist/entry_relay.h"

#include <string_view>
#include <system_error>
#include <utility>

namespace {

// A batch is handed on once it holds this many bytes: a few hundred
// entries, so that the two threads meet seldom.
constexpr std::size_t batch_bytes = std::size_t{64} << 10;
// Full batches that may wait for the worker before the scan waits too.
constexpr std::size_t most_waiting = 4;

void clear_batch(EntryBatch& batch) {
  batch.bytes.clear();
  batch.entries.clear();
}

// Gives every entry of `batch` to `keep`, in order.
void keep_all(FunctionRef<void(const FlaggedEntry& entry)> keep, const EntryBatch& batch) {
  const char* at = batch.bytes.data();
  for (const EntryBatch::Sizes& sizes : batch.entries) {
    const std::string_view address(at, sizes.address);
    const std::string_view line(at + sizes.address, sizes.line);
    keep(FlaggedEntry{address, line});
    at += sizes.address + sizes.line;
  }
}

void work(EntryRelay& relay) {
  const FunctionRef<void(const FlaggedEntry& entry)> keep = relay.keep;
  std::unique_lock<std::mutex> held(relay.lock);
  for (;;) {
    relay.changed.wait(held, [&relay] { return !relay.full.empty() || relay.closing; });
    if (relay.full.empty()) {
      return;
    }
    EntryBatch batch = std::move(relay.full.front());
    relay.full.pop_front();
    held.unlock();
    keep_all(keep, batch);
    clear_batch(batch);
    held.lock();
    relay.spare.push_back(std::move(batch));
    relay.changed.notify_all();
  }
}

// Hands the batch being filled to the worker, waiting while too many are
// waiting already, and takes an emptied one to fill next.
void hand_on_filling(EntryRelay& relay) {
  std::unique_lock<std::mutex> held(relay.lock);
  relay.changed.wait(held, [&relay] { return relay.full.size() < most_waiting; });
  relay.full.push_back(std::move(relay.filling));
  if (relay.spare.empty()) {
    relay.filling = EntryBatch{};
  } else {
    relay.filling = std::move(relay.spare.back());
    relay.spare.pop_back();
  }
  relay.changed.notify_all();
}

}  // namespace

void start_entry_relay(EntryRelay& relay, FunctionRef<void(const FlaggedEntry& entry)> keep) {
  relay.keep = keep;
  if (std::thread::hardware_concurrency() < 2) {
    return;
  }
  // Without a thread of their own the entries go to the sink at once.
  try {
    relay.worker = std::thread(work, std::ref(relay));
  } catch (const std::system_error&) {
    relay.worker = std::thread();
  }
}

void relay_entry(EntryRelay& relay, const FlaggedEntry& entry) {
  if (!relay.worker.joinable()) {
    relay.keep(entry);
    return;
  }
  EntryBatch& batch = relay.filling;
  if (batch.bytes.capacity() < batch_bytes) {
    batch.bytes.reserve(2 * batch_bytes);
  }
  batch.bytes.append(entry.address);
  batch.bytes.append(entry.line);
  batch.entries.push_back({entry.address.size(), entry.line.size()});
  if (batch.bytes.size() >= batch_bytes) {
    hand_on_filling(relay);
  }
}

void finish_entry_relay(EntryRelay& relay) {
  if (!relay.worker.joinable()) {
    return;
  }
  {
    std::lock_guard<std::mutex> held(relay.lock);
    if (!relay.filling.entries.empty()) {
      relay.full.push_back(std::move(relay.filling));
      relay.filling = EntryBatch{};
    }
    relay.closing = true;
  }
  relay.changed.notify_all();
  relay.worker.join();
}

EntryRelay::~EntryRelay() {
  finish_entry_relay(*this);
}
