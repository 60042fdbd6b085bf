// The relay of flagged entries to a worker: the sink gets every entry,
// byte for byte and in order, however the entries fall into batches, even
// when the scanner's texts are gone right after each hand-over; all of it
// is done once the relay is finished.
#include "nodelist/entry_relay.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/collecting_sink.h"

namespace {

using test_support::EntryCollector;
using test_support::KeptEntry;

// Entries of every size a scan can give and beyond: empty texts, short
// lines, and now and then one larger than a whole batch.
std::vector<KeptEntry> varied_entries(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  const auto below = [&random](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  std::vector<KeptEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t line_size = below(500) == 0 ? 70000 + below(70000) : below(300);
    std::string line(line_size, 'x');
    for (char& c : line) {
      c = static_cast<char>(below(256));
    }
    entries.push_back({below(20) == 0 ? "" : "2:" + std::to_string(i) + "/1", line});
  }
  return entries;
}

// Hands `entries` to a relay as the scanner does: each from a buffer that
// is overwritten once the hand-over returns.
void relay_all(EntryRelay& relay, const std::vector<KeptEntry>& entries) {
  std::string buffer;
  for (const KeptEntry& entry : entries) {
    buffer = entry.address + entry.line;
    relay_entry(relay, FlaggedEntry{std::string_view(buffer).substr(0, entry.address.size()),
                                    std::string_view(buffer).substr(entry.address.size())});
    buffer.assign(buffer.size(), '#');
  }
}

TEST(EntryRelay, TheSinkGetsEveryEntryInOrder) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{20000}}) {
    const std::vector<KeptEntry> entries = varied_entries(count, static_cast<unsigned>(count));
    EntryCollector collector;
    EntryRelay relay;
    start_entry_relay(relay, collector);
    relay_all(relay, entries);
    finish_entry_relay(relay);
    EXPECT_EQ(collector.entries, entries) << count;
    finish_entry_relay(relay);  // a second finish changes nothing
    EXPECT_EQ(collector.entries.size(), entries.size()) << count;
  }
}

// With more than one processor the sink runs beside the scan; a relay
// that goes out of scope unfinished still hands on every entry.
TEST(EntryRelay, TheSinkRunsOnAThreadOfItsOwnWhereThereIsOne) {
  const std::thread::id scanning = std::this_thread::get_id();
  std::vector<std::thread::id> threads;
  std::size_t kept = 0;
  const auto note_thread = [&](const FlaggedEntry&) {
    if (threads.empty() || threads.back() != std::this_thread::get_id()) {
      threads.push_back(std::this_thread::get_id());
    }
    ++kept;
  };
  const std::vector<KeptEntry> entries = varied_entries(5000, 1);
  {
    EntryRelay relay;
    start_entry_relay(relay, note_thread);
    relay_all(relay, entries);
  }
  EXPECT_EQ(kept, entries.size());
  ASSERT_EQ(threads.size(), 1U);
  if (std::thread::hardware_concurrency() > 1) {
    EXPECT_NE(threads[0], scanning);
  } else {
    EXPECT_EQ(threads[0], scanning);
  }
}

}  // namespace
