// Fuzz target: the ZIP archive reader with the unpacking behind it. The
// input is the archive. No read may go beyond it; what the reader accepts
// must lie within it and within the limits; unpacking must never hand on
// more than the stated size, nor a piece larger than 64 KiB, and what it
// reports as unpacked must have the stated size and CRC-32 (computed here
// bit by bit, apart from zlib). The candidate rule is tried on the name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_input.h"
#include "nodelist/zip_archive.h"
#include "tests/support/zip_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test_support::MemoryArchive archive{std::string(reinterpret_cast<const char*>(data), size)};
  const ArchiveSource source = archive.source();
  ZipMember member;
  std::string reason;
  const bool read = read_zip_archive(source, member, reason);
  fuzz::check(!archive.read_outside, "the reader stays within the archive");
  if (!read) {
    fuzz::check(!reason.empty(), "a refused archive has a reason");
    return 0;
  }
  fuzz::check(member.method == 0 || member.method == 8, "stored or deflated");
  fuzz::check(member.unpacked_size <= most_unpacked_size, "the stated size within the limit");
  fuzz::check(member.data_offset + member.packed_size <= size, "the data within the archive");

  std::string candidate_reason;
  const int day = zip_candidate_day(member, "nodelist", 52, candidate_reason);
  if (day >= 0) {
    fuzz::check(member.name.size() == 12 && day % 100 == 52 &&
                    member.name.find_first_of("/\\:") == std::string::npos,
                "a candidate's name is the base and a day", member.name);
  } else {
    fuzz::check(!candidate_reason.empty(), "a refused name has a reason", member.name);
  }

  std::uint64_t made = 0;
  std::uint32_t crc = 0;
  auto sink = [&](std::string_view piece) {
    fuzz::check(piece.size() <= 64 * 1024, "pieces of at most 64 KiB");
    made += piece.size();
    fuzz::check(made <= member.unpacked_size, "never more than the stated size");
    crc = test_support::plain_crc32(piece, crc);
    return true;
  };
  const UnpackResult result = unpack_zip_member(source, member, sink, reason);
  fuzz::check(!archive.read_outside, "the unpacking stays within the archive");
  fuzz::check(result != UnpackResult::sink_failed, "the sink never refused");
  if (result == UnpackResult::unpacked) {
    fuzz::check(made == member.unpacked_size, "the stated size made");
    fuzz::check(crc == member.crc32, "the stated CRC-32 made");
  } else {
    fuzz::check(!reason.empty(), "a broken archive has a reason");
  }
  return 0;
}
