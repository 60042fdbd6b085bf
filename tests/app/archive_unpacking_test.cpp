// Unpacking an archive whose day has been read: on a real disk, the file
// that the first reading found, or nothing when the archive no longer
// holds it.
#include "app/archive_unpacking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disk_files.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"
#include "text/messages.h"

namespace {

using test_support::names_in;
using test_support::read_file;
using test_support::write_file;
using Names = std::vector<std::string>;

std::string list_of(int day) {
  return ";A FidoNet Nodelist -- Day number " + std::to_string(day) +
         "\r\n,1,BBS,Town,Jane,-Unpublished-,300,CM,IBN:day" + std::to_string(day) +
         ".example\r\n\x1a";
}

// The archive replaced after its day was read and before it is unpacked,
// as the next delivery can replace it while a run goes on: what it holds
// then was never checked, and nothing of it is written.
TEST(ArchiveUnpacking, AnArchiveReplacedAfterItsDayWasReadIsNotUnpacked) {
  const std::string as_read = test_support::zip_of_one_file("NODELIST.052", list_of(52));
  const struct {
    const char* what;
    std::string replacement;  // empty: the archive stays as it was read
    std::string reason;       // empty: it is unpacked
  } cases[] = {
      {"left as it was", "", ""},
      {"another day's file", test_support::zip_of_one_file("NODELIST.152", list_of(152)),
       std::string(message::zip_reason::changed_while_read)},
      {"no archive any more", "replaced by a text\r\n",
       std::string(message::zip_reason::not_an_archive)},
  };
  for (const auto& c : cases) {
    test_support::TempDir dir;
    const std::string archive = dir.file("NODELIST.Z52");
    const std::string target = dir.file("NODELIST.052");
    write_file(archive, as_read);
    const ArchiveDay given = read_archive_day(archive, "nodelist", 52);
    ASSERT_EQ(given.day, 52) << c.what << ": " << given.reason;
    if (!c.replacement.empty()) {
      write_file(archive, c.replacement);
    }
    std::string out;
    std::string err;
    const Console console{[&out](std::string_view text) { out.append(text); },
                          [&err](std::string_view text) { err.append(text); }};
    const RunEnvironment env{console, platform::list_directory, platform::current_local_year()};
    const UnpackTarget into{dir.slashed(), "NODELIST.052", env.current_year, false};
    const UnpackOutcome outcome = unpack_archive(archive, given, into, env);
    const bool unpacked = c.reason.empty();
    EXPECT_EQ(outcome, unpacked ? UnpackOutcome::unpacked : UnpackOutcome::archive_unreadable)
        << c.what;
    EXPECT_EQ(out, message::unpacking(archive) + (unpacked ? message::creating_file(target) : ""))
        << c.what;
    EXPECT_EQ(err,
              unpacked ? "" : message::archive_cannot_be_read(archive) + message::reason(c.reason))
        << c.what;
    EXPECT_EQ(names_in(dir.path),
              unpacked ? (Names{"NODELIST.052", "NODELIST.Z52"}) : (Names{"NODELIST.Z52"}))
        << c.what;
    if (unpacked) {
      EXPECT_EQ(read_file(target), list_of(52)) << c.what;
    }
  }
}

}  // namespace
