#include "nodelist/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "text/messages.h"
#include "text/primitives.h"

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

namespace {

namespace reason_text = message::zip_reason;

// The fixed parts of the records, signatures included; names, extra fields and comments come on
// top.
constexpr std::size_t end_record_size = 22;
// The comment's length is a 16-bit field, so an end record begins at most 22 + 65535 = 65557 bytes
// before the end of the file.
constexpr std::size_t most_comment_size = 65535;
constexpr std::size_t central_entry_size = 46;
constexpr std::size_t local_header_size = 30;
// One central entry with name, extra field and comment of the most their
// 16-bit lengths allow.
constexpr std::size_t most_central_directory_size = central_entry_size + 3 * 65535;
// One of the two bits is enough to refuse a file, as the checks ask for a non-zero AND.
constexpr std::uint16_t encrypted_flags = 0x0001 | 0x0040;  // encrypted, strongly encrypted
// With this bit set, the local header's CRC-32 and sizes need not be filled in, so they are not
// compared.
constexpr std::uint16_t descriptor_flag = 0x0008;
constexpr std::uint16_t method_stored = 0;
constexpr std::uint16_t method_deflated = 8;
// A field of all ones says that the real value stands in a ZIP64 record. An archive with exactly
// 65535 entries is therefore refused as ZIP64 too.
constexpr std::uint16_t zip64_count = 0xFFFF;
constexpr std::uint32_t zip64_value = 0xFFFFFFFF;
// Packed bytes are read, and unpacked bytes handed on, in pieces of this size.
constexpr std::size_t piece_size = 64 * 1024;

// Little-endian: the bytes 34 12 (hex) give 0x1234. The casts to unsigned char keep bytes from
// 0x80 up from being sign-extended into the upper half. Nothing is checked here: the caller makes
// sure that at + 1 lies within `bytes`.
std::uint16_t u16_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The low half comes first. The upper half is widened before the shift, as a 16-bit value would be
// promoted to int and 0x8000 << 16 does not fit a 32-bit one.
std::uint32_t u32_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(u16_at(bytes, at)) |
         static_cast<std::uint32_t>(u16_at(bytes, at + 2)) << 16;
}

// Looks at four bytes without a range check, so at + 3 must lie within `bytes`.
bool has_signature(const std::string& bytes, std::size_t at, char third, char fourth) {
  return bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == third &&
         bytes[at + 3] == fourth;
}

// Reads `count` bytes at `offset`, which the caller has held within the file.
bool read_bytes(const ArchiveSource& source, std::uint64_t offset, std::size_t count,
                std::string& bytes, std::string& reason) {
  // The resize gives the buffer exactly the size asked for, so a buffer used again keeps no tail
  // of a longer piece. For a count of 0 the source is not called.
  bytes.resize(count);
  return count == 0 || source.read(offset, bytes.data(), count, reason);
}

constexpr char hex_digits[] = "0123456789ABCDEF";

// A name from inside the archive as the console shows it: bytes outside
// printable ASCII as \xNN, so that no name can forge a line or steer the
// terminal.
std::string shown_name(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    // Without the cast a byte from 0x80 up could be negative, and its shifted value would index
    // before hex_digits.
    const unsigned char u = static_cast<unsigned char>(c);
    // 0x7F, the delete character, is escaped as well: the byte E4 becomes \xE4. A backslash in the
    // name stays as it is, so the result is for showing and cannot be turned back into the name.
    if (u >= 0x20 && u < 0x7F) {
      shown += c;
    } else {
      shown += "\\x";
      shown += hex_digits[u >> 4];
      shown += hex_digits[u & 0x0F];
    }
  }
  return shown;
}

// A CRC-32 as eight hexadecimal digits.
std::string hex_of(std::uint32_t value) {
  // Filled from the last digit to the first, so leading zeros stay: 0x1A2B gives 00001A2B.
  std::string text(8, '0');
  for (int i = 7; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = hex_digits[value & 0x0F];
    value >>= 4;
  }
  return text;
}

// Returns false in every case, so that a check can set its reason and leave in one statement.
bool fail(std::string& reason, std::string why) {
  reason = std::move(why);
  return false;
}

// What the end record says about the central directory.
struct CentralDirectory {
  // 64 bits wide, though the record holds 32, so that adding the size to it cannot wrap.
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
  // The upper bound for the directory, counted from the start of the file.
  std::uint64_t end_record_offset = 0;
};

// Reads the tail of the file in one piece and searches it backwards. `directory` is filled before
// the last checks, so its values hold only after a return of true.
bool find_central_directory(const ArchiveSource& source, CentralDirectory& directory,
                            std::string& reason) {
  if (source.size < end_record_size) {
    return fail(reason, std::string(reason_text::not_an_archive));
  }
  const std::uint64_t tail_size =
      std::min<std::uint64_t>(source.size, end_record_size + most_comment_size);
  // Turns places in `tail` into places in the file. A file of 100000 bytes has a tail of 65557
  // bytes that begins at 34443.
  const std::uint64_t tail_offset = source.size - tail_size;
  std::string tail;
  if (!read_bytes(source, tail_offset, static_cast<std::size_t>(tail_size), tail, reason)) {
    return false;
  }
  // From the end: the last record whose stated comment fits in the file.
  std::size_t at = tail.size() - end_record_size + 1;
  bool found = false;
  // `at` starts one above the last place where a record fits and is lowered before each look.
  // Place 0 is thus looked at too, and the unsigned value does not go below it: a file of 22 bytes
  // starts at 1 and tests only 0.
  while (at > 0 && !found) {
    --at;
    // The comment length at + 20 is within the tail, since at least 22 bytes follow `at`. Bytes
    // left over after the stated comment are accepted.
    found = has_signature(tail, at, '\5', '\6') &&
            at + end_record_size + u16_at(tail, at + 20) <= tail.size();
  }
  if (!found) {
    return fail(reason, std::string(reason_text::not_an_archive));
  }
  const std::uint16_t disk = u16_at(tail, at + 4);
  const std::uint16_t directory_disk = u16_at(tail, at + 6);
  const std::uint16_t entries_on_disk = u16_at(tail, at + 8);
  const std::uint16_t entries = u16_at(tail, at + 10);
  directory.size = u32_at(tail, at + 12);
  directory.offset = u32_at(tail, at + 16);
  directory.end_record_offset = tail_offset + at;
  // Comes before the other checks, as the all-ones values would otherwise be reported as a wrong
  // count or a directory out of place.
  if (entries == zip64_count || directory.size == zip64_value || directory.offset == zip64_value) {
    return fail(reason, std::string(reason_text::zip64));
  }
  if (disk != 0 || directory_disk != 0 || entries_on_disk != entries) {
    return fail(reason, std::string(reason_text::split_archive));
  }
  // An archive without entries is refused here too.
  if (entries != 1) {
    return fail(reason, reason_text::file_count(entries));
  }
  // The directory may end before the end record, with a gap, but not run into it. Later reads rely
  // on this: what ends before directory.offset is also within the file.
  if (directory.offset + directory.size > directory.end_record_offset) {
    return fail(reason, std::string(reason_text::directory_outside));
  }
  return true;
}

// The central entry's values, the ones that count.
bool read_central_entry(const ArchiveSource& source, const CentralDirectory& directory,
                        ZipMember& member, std::uint16_t& flags, std::uint64_t& local_offset,
                        std::string& reason) {
  // The lower bound lets the fixed fields be read without further checks; the upper bound, 46 +
  // 196605 = 196651 bytes, limits what is allocated for the entry.
  if (directory.size < central_entry_size || directory.size > most_central_directory_size) {
    return fail(reason, std::string(reason_text::directory_damaged));
  }
  std::string entry;
  if (!read_bytes(source, directory.offset, directory.size, entry, reason)) {
    return false;
  }
  const std::size_t name_size = u16_at(entry, 28);
  const std::size_t extra_size = u16_at(entry, 30);
  const std::size_t comment_size = u16_at(entry, 32);
  // The sum must match exactly, so no second entry or stray bytes fit in: a 12-byte name without
  // extra field or comment needs a directory of 58 bytes.
  if (!has_signature(entry, 0, '\1', '\2') ||
      central_entry_size + name_size + extra_size + comment_size != entry.size()) {
    return fail(reason, std::string(reason_text::directory_damaged));
  }
  // `member`, `flags` and `local_offset` are set before the values are checked, and keep what was
  // read when a check below fails.
  flags = u16_at(entry, 8);
  member.method = u16_at(entry, 10);
  member.crc32 = u32_at(entry, 16);
  member.packed_size = u32_at(entry, 20);
  member.unpacked_size = u32_at(entry, 24);
  member.name = entry.substr(central_entry_size, name_size);
  const std::uint16_t start_disk = u16_at(entry, 34);
  local_offset = u32_at(entry, 42);
  // The reasons take this escaped form, while member.name keeps the raw bytes that the local
  // header is compared with.
  const std::string name = shown_name(member.name);
  if (member.packed_size == zip64_value || member.unpacked_size == zip64_value ||
      local_offset == zip64_value) {
    return fail(reason, std::string(reason_text::zip64));
  }
  if (start_disk != 0) {
    return fail(reason, std::string(reason_text::split_archive));
  }
  if ((flags & encrypted_flags) != 0) {
    return fail(reason, reason_text::encrypted(name));
  }
  if (member.method != method_stored && member.method != method_deflated) {
    return fail(reason, reason_text::unknown_method(name, member.method));
  }
  // Refused from the stated size, before anything is unpacked; count_and_pass_on later holds the
  // real output to that same size.
  if (member.unpacked_size > most_unpacked_size) {
    return fail(reason,
                reason_text::stated_too_large(name, member.unpacked_size, most_unpacked_size));
  }
  if (member.method == method_stored && member.packed_size != member.unpacked_size) {
    return fail(reason, reason_text::stored_sizes_differ(name));
  }
  return true;
}

// The local header must tell the same as the central entry; it gives where
// the data begin.
bool read_local_header(const ArchiveSource& source, const CentralDirectory& directory,
                       std::uint16_t flags, std::uint64_t local_offset, ZipMember& member,
                       std::string& reason) {
  const std::string name = shown_name(member.name);
  std::string header;
  // The sum is made in 64 bits and cannot wrap. The name length is the central entry's, so the
  // header can be read in one go before its own length field is known.
  if (local_offset + local_header_size + member.name.size() > directory.offset) {
    return fail(reason, reason_text::local_header_outside(name));
  }
  if (!read_bytes(source, local_offset, local_header_size + member.name.size(), header, reason)) {
    return false;
  }
  if (!has_signature(header, 0, '\3', '\4')) {
    return fail(reason, reason_text::local_header_differs(name));
  }
  const std::uint16_t local_flags = u16_at(header, 6);
  if ((local_flags & encrypted_flags) != 0) {
    return fail(reason, reason_text::encrypted(name));
  }
  // Sizes of all ones say that the real ones are in a ZIP64 extra field,
  // as Info-ZIP writes them for a file it reads from a pipe.
  if (u32_at(header, 18) == zip64_value || u32_at(header, 22) == zip64_value) {
    return fail(reason, std::string(reason_text::zip64));
  }
  // Counts only where no descriptor follows; otherwise check_data_descriptor makes this
  // comparison.
  const bool same_values = u32_at(header, 14) == member.crc32 &&
                           u32_at(header, 18) == member.packed_size &&
                           u32_at(header, 22) == member.unpacked_size;
  // The length at 26 is compared as well as the name, because the bytes read were cut to the
  // central entry's length: a longer local name with the same beginning would otherwise match.
  if ((local_flags & descriptor_flag) != (flags & descriptor_flag) ||
      u16_at(header, 8) != member.method || u16_at(header, 26) != member.name.size() ||
      header.compare(local_header_size, std::string::npos, member.name) != 0 ||
      ((flags & descriptor_flag) == 0 && !same_values)) {
    return fail(reason, reason_text::local_header_differs(name));
  }
  // The extra field's length is taken from the local header, as it may differ from the central
  // entry's. A header at 0 with a 12-byte name and a 28-byte extra field puts the data at 70.
  member.data_offset = local_offset + local_header_size + member.name.size() + u16_at(header, 28);
  // Both ways of unpacking read within this range without checking it again.
  if (member.data_offset + member.packed_size > directory.offset) {
    return fail(reason, reason_text::data_outside(name));
  }
  return true;
}

// The data descriptor after the data, with its signature or without.
bool check_data_descriptor(const ArchiveSource& source, const CentralDirectory& directory,
                           const ZipMember& member, std::string& reason) {
  const std::string name = shown_name(member.name);
  const std::uint64_t at = member.data_offset + member.packed_size;
  // Cannot wrap, since read_local_header has held the end of the data to directory.offset. A
  // descriptor takes 12 bytes, or 16 with its signature.
  const std::uint64_t room = std::min<std::uint64_t>(directory.offset - at, 16);
  if (room < 12) {
    return fail(reason, reason_text::descriptor_differs(name));
  }
  std::string descriptor;
  if (!read_bytes(source, at, static_cast<std::size_t>(room), descriptor, reason)) {
    return false;
  }
  // Needs 12 bytes from `from` on: place 0 is covered by the check of `room`, place 4 by room ==
  // 16.
  const auto repeats_entry = [&](std::size_t from) {
    return u32_at(descriptor, from) == member.crc32 &&
           u32_at(descriptor, from + 4) == member.packed_size &&
           u32_at(descriptor, from + 8) == member.unpacked_size;
  };
  // When the signed reading fails, the unsigned one is still tried, so a CRC-32 that happens to
  // equal the signature's bytes does not spoil a descriptor without one.
  const bool signed_matches =
      room == 16 && has_signature(descriptor, 0, '\7', '\x08') && repeats_entry(4);
  if (!signed_matches && !repeats_entry(0)) {
    return fail(reason, reason_text::descriptor_differs(name));
  }
  return true;
}

// The size and CRC-32 of the bytes unpacked so far, held to the stated size.
struct UnpackedSoFar {
  std::uint64_t size = 0;
  // zlib's starting value for a CRC-32; each piece then carries it on.
  uLong crc = crc32(0, nullptr, 0);
};

// Counts a piece into the size and CRC-32 so far and hands it to the
// sink, unless it goes beyond the stated size.
UnpackResult count_and_pass_on(const ZipMember& member, UnpackedSoFar& so_far, const char* bytes,
                               std::size_t count, FunctionRef<bool(std::string_view bytes)> sink,
                               std::string& reason) {
  if (so_far.size + count > member.unpacked_size) {
    reason = reason_text::more_than_stated(shown_name(member.name), member.unpacked_size);
    return UnpackResult::archive_broken;
  }
  so_far.size += count;
  so_far.crc = crc32(so_far.crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(count));
  return sink(std::string_view(bytes, count)) ? UnpackResult::unpacked : UnpackResult::sink_failed;
}

UnpackResult copy_stored(const ArchiveSource& source, const ZipMember& member,
                         UnpackedSoFar& so_far, FunctionRef<bool(std::string_view bytes)> sink,
                         std::string& reason) {
  std::string piece;
  std::uint64_t done = 0;
  while (done < member.packed_size) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece_size, member.packed_size - done));
    if (!read_bytes(source, member.data_offset + done, count, piece, reason)) {
      return UnpackResult::archive_broken;
    }
    done += count;
    const UnpackResult result =
        count_and_pass_on(member, so_far, piece.data(), count, sink, reason);
    if (result != UnpackResult::unpacked) {
      return result;
    }
  }
  return UnpackResult::unpacked;
}

// zlib's stream, ended however the inflating ends.
struct Inflater {
  // Zeroed because zlib reads the allocator fields at the start, where null stands for its own
  // allocator.
  z_stream stream{};
  bool begun = false;
  Inflater() { begun = inflateInit2(&stream, -MAX_WBITS) == Z_OK; }  // raw deflate, as in ZIP
  ~Inflater() {
    // Only a stream that was begun has a state to end.
    if (begun) {
      inflateEnd(&stream);
    }
  }
  // A copy would end the same zlib state a second time.
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

UnpackResult inflate_deflated(const ArchiveSource& source, const ZipMember& member,
                              UnpackedSoFar& so_far, FunctionRef<bool(std::string_view bytes)> sink,
                              std::string& reason) {
  const std::string name = shown_name(member.name);
  Inflater inflater;
  if (!inflater.begun) {
    reason = std::string(reason_text::out_of_memory);
    return UnpackResult::archive_broken;
  }
  z_stream& stream = inflater.stream;
  std::string packed;
  std::vector<char> unpacked(piece_size);
  std::uint64_t read_so_far = 0;
  for (;;) {
    if (stream.avail_in == 0 && read_so_far < member.packed_size) {
      const std::size_t count = static_cast<std::size_t>(
          std::min<std::uint64_t>(piece_size, member.packed_size - read_so_far));
      if (!read_bytes(source, member.data_offset + read_so_far, count, packed, reason)) {
        return UnpackResult::archive_broken;
      }
      read_so_far += count;
      stream.next_in = reinterpret_cast<Bytef*>(packed.data());
      stream.avail_in = static_cast<uInt>(count);
    }
    stream.next_out = reinterpret_cast<Bytef*>(unpacked.data());
    stream.avail_out = static_cast<uInt>(unpacked.size());
    const int status = inflate(&stream, Z_NO_FLUSH);
    const std::size_t count = unpacked.size() - stream.avail_out;
    if (status == Z_MEM_ERROR) {
      reason = std::string(reason_text::out_of_memory);
      return UnpackResult::archive_broken;
    }
    // No progress was possible: with every packed byte in, the stream
    // wants more. Every other turn of the loop takes packed bytes or makes
    // unpacked ones, so the loop ends.
    if (status == Z_BUF_ERROR && stream.avail_in == 0 && read_so_far == member.packed_size) {
      reason = reason_text::data_cut_short(name);
      return UnpackResult::archive_broken;
    }
    if (status != Z_OK && status != Z_STREAM_END) {
      reason = reason_text::does_not_inflate(name);
      return UnpackResult::archive_broken;
    }
    if (count > 0) {
      const UnpackResult result =
          count_and_pass_on(member, so_far, unpacked.data(), count, sink, reason);
      if (result != UnpackResult::unpacked) {
        return result;
      }
    }
    if (status == Z_STREAM_END) {
      break;
    }
  }
  if (stream.avail_in != 0 || read_so_far != member.packed_size) {
    reason = reason_text::data_after_end(name);
    return UnpackResult::archive_broken;
  }
  return UnpackResult::unpacked;
}

}  // namespace

bool archive_source_of_file(std::FILE* file, ArchiveSource& source, std::string& reason) {
  errno = 0;
  // A failed seek and a failed ftell both end as -1; errno was cleared before, so the reason does
  // not show an older error.
  const long end = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  if (end < 0) {
    return fail(reason, reason_text::read_failed(std::strerror(errno)));
  }
  source.size = static_cast<std::uint64_t>(end);
  // Keeps the bare file pointer, so `source` may be read from only while the file is open. Each
  // read seeks first and does not depend on where the last one stopped.
  source.read = [file](std::uint64_t offset, char* into, std::size_t count, std::string& why) {
    errno = 0;
    // The offset lies within the size that ftell told, so it fits a long.
    if (std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) {
      return fail(why, reason_text::read_failed(std::strerror(errno)));
    }
    // A short read without an error flag means that the file ended earlier than its size told.
    if (std::fread(into, 1, count, file) != count) {
      return fail(why, std::ferror(file) ? reason_text::read_failed(std::strerror(errno))
                                         : std::string(reason_text::file_shrank));
    }
    return true;
  };
  return true;
}

bool read_zip_archive(const ArchiveSource& source, ZipMember& member, std::string& reason) {
  // Clears what an earlier archive left in `member`.
  member = ZipMember{};
  CentralDirectory directory;
  std::uint16_t flags = 0;
  std::uint64_t local_offset = 0;
  // The order matters: each step uses what the ones before it filled in, and the first failure
  // stops the chain with its reason.
  return find_central_directory(source, directory, reason) &&
         read_central_entry(source, directory, member, flags, local_offset, reason) &&
         read_local_header(source, directory, flags, local_offset, member, reason) &&
         ((flags & descriptor_flag) == 0 ||
          check_data_descriptor(source, directory, member, reason));
}

UnpackResult unpack_zip_member(const ArchiveSource& source, const ZipMember& member,
                               FunctionRef<bool(std::string_view bytes)> sink,
                               std::string& reason) {
  UnpackedSoFar so_far;
  const UnpackResult result = member.method == method_stored
                                  ? copy_stored(source, member, so_far, sink, reason)
                                  : inflate_deflated(source, member, so_far, sink, reason);
  if (result != UnpackResult::unpacked) {
    return result;
  }
  const std::string name = shown_name(member.name);
  if (so_far.size != member.unpacked_size) {
    reason = reason_text::size_differs(name, so_far.size, member.unpacked_size);
    return UnpackResult::archive_broken;
  }
  if (so_far.crc != member.crc32) {
    reason = reason_text::crc_differs(name, hex_of(member.crc32),
                                      hex_of(static_cast<std::uint32_t>(so_far.crc)));
    return UnpackResult::archive_broken;
  }
  return UnpackResult::unpacked;
}

int zip_archive_digits(std::string_view entry_name) {
  const std::size_t dot = entry_name.rfind('.');
  if (dot == std::string_view::npos || entry_name.size() - dot != 4) {
    return -1;
  }
  const std::string_view extension = entry_name.substr(dot + 1);
  if (lower_ascii(extension[0]) != 'z' || !is_digit(extension[1]) || !is_digit(extension[2])) {
    return -1;
  }
  return (extension[1] - '0') * 10 + (extension[2] - '0');
}

int zip_candidate_day(const ZipMember& member, std::string_view base_name, int digits,
                      std::string& reason) {
  const std::string_view name = member.name;
  const std::size_t b = base_name.size();
  const bool named_like_base =
      name.size() == b + 4 && name[b] == '.' && is_digit(name[b + 1]) && is_digit(name[b + 2]) &&
      is_digit(name[b + 3]) &&
      std::equal(base_name.begin(), base_name.end(), name.begin(),
                 [](char a, char c) { return lower_ascii(a) == lower_ascii(c); });
  const int day = named_like_base
                      ? (name[b + 1] - '0') * 100 + (name[b + 2] - '0') * 10 + (name[b + 3] - '0')
                      : -1;
  if (day < 0 || day % 100 != digits) {
    reason = reason_text::wrong_name(shown_name(member.name), base_name, digits);
    return -1;
  }
  return day;
}
