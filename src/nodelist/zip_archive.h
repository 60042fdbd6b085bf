// Zipped nodelists and nodediffs: the weekly archive NODELIST.Z52 holds one
// file, NODELIST.052. This room reads such a ZIP archive, tells whether it
// is the candidate of a day, and inflates its one file into a sink that the
// caller provides, in pieces, never holding it whole. It prints nothing:
// every failure comes back with its reason, a German text for the console.
// The container as it is read, and the limits of unpacking, are written at
// the top of zip_archive.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "text/function_ref.h"

// The largest unpacked size an archive may state for its file: a nodelist
// is 0.3 to 3 MB, so anything near this is no nodelist.
constexpr std::uint32_t most_unpacked_size = 256u * 1024u * 1024u;

// Where an archive's bytes come from: the file's size, and reading at an
// offset within it.
struct ArchiveSource {
  std::uint64_t size = 0;
  // Reads `count` bytes at `offset` into `into`; the caller keeps the range
  // within `size`. False, with the reason, when they cannot be read.
  std::function<bool(std::uint64_t offset, char* into, std::size_t count, std::string& reason)>
      read;
};

// The source over an open file (as platform::open_for_reading gives it;
// the caller closes it). False, with the reason, when its size cannot be
// told, as for a file of 2 GiB or more on systems whose offsets end there.
bool archive_source_of_file(std::FILE* file, ArchiveSource& source, std::string& reason);

// The one file of an archive, as its central directory states it.
struct ZipMember {
  std::string name;          // as it stands in the archive, not to be used as a path
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint32_t crc32 = 0;
  std::uint32_t packed_size = 0;
  std::uint32_t unpacked_size = 0;
  std::uint64_t data_offset = 0;  // where its packed bytes begin in the file
};

// Reads the container: true with `member` filled when the archive holds
// exactly one file that can be unpacked as described above; false with
// the reason otherwise.
bool read_zip_archive(const ArchiveSource& source, ZipMember& member, std::string& reason);

// The end of unpacking: done, the archive is broken (reason set), or the
// sink refused its bytes (the caller knows why).
enum class UnpackResult { unpacked, archive_broken, sink_failed };

// Inflates (or copies) the member read by read_zip_archive into `sink`, in
// pieces of at most 64 KiB; the sink returns false to stop. On a broken
// archive the sink may have had some bytes, which the caller throws away.
UnpackResult unpack_zip_member(const ArchiveSource& source, const ZipMember& member,
                               FunctionRef<bool(std::string_view bytes)> sink, std::string& reason);

// The candidate rule. An entry whose extension is Z and two digits, in any
// letter case (NODELIST.Z52, fsxnet.z34), is a ZIP archive: its two digits,
// or -1 for any other name.
int zip_archive_digits(std::string_view entry_name);

// The day an archive gives, whose extension has the two digits `digits`:
// its one file must be named `base_name` (any letter case), a dot and three
// digits whose last two are `digits`; the day is those three digits.
// Otherwise -1 with the reason. A name with a path in it never matches.
int zip_candidate_day(const ZipMember& member, std::string_view base_name, int digits,
                      std::string& reason);
