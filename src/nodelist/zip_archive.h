// Zipped nodelists and nodediffs: the weekly archive NODELIST.Z52 holds one
// file, NODELIST.052. This room reads such a ZIP archive, tells whether it
// is the candidate of a day, and inflates its one file into a sink that the
// caller provides, in pieces, never holding it whole. It prints nothing:
// every failure comes back with its reason, a German text for the console.
//
// The container, as read here:
// - End of central directory record: signature PK\5\6, 22 bytes and a
//   comment of at most 65535 bytes. Searched for from the end of the file,
//   the last one whose record and stated comment lie within the file.
//   One disk only; the central directory must lie before the record.
// - Central directory: exactly one entry (signature PK\1\2, 46 bytes, then
//   name, extra field and comment), within the directory's stated size.
//   Its method (0 stored or 8 deflated), flags (bit 0 or 6: encrypted,
//   refused), CRC-32 and sizes are the ones that count; a stated size over
//   most_unpacked_size is refused, and a stored file must state the same
//   size packed and unpacked.
// - Local file header at the entry's offset: signature PK\3\4, 30 bytes,
//   then name and extra field; its name, method and encryption bit must be
//   the central entry's, and so its CRC-32 and sizes unless flag bit 3 says
//   a data descriptor follows the data.
// - Data descriptor (flag bit 3): CRC-32, packed and unpacked size, after
//   the data, with or without its signature PK\7\8; it must repeat the
//   central entry's values.
// - The data and what follows them lie before the central directory.
// Every offset and length is held to the file's own size before anything
// is read, so no archive makes the reading go beyond its file or allocate
// more than its own parts. ZIP64 and archives split over disks are not read.
//
// Unpacking holds the bytes made to the stated size (it stops at the first
// byte beyond it), then checks the size and ZIP's CRC-32 at the end. A
// deflated file must end its stream exactly at its stated packed size.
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
