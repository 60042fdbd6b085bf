// ZIP archives made byte by byte for the tests of the archive reader: each
// file's local header, its data (deflated by zlib or stored) and data
// descriptor, then the central directory and its end record. Every value
// a test wants wrong can be written instead of the true one. The CRC-32 is
// computed here bit by bit, apart from zlib's, which the reader uses.
//
// MemoryArchive serves such bytes as an archive source and notes any read
// beyond them, which the reader must never ask for.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/zip_archive.h"

namespace test_support {

// The CRC-32 of ZIP (reflected polynomial 0xEDB88320), one bit at a time;
// `crc` is the value of the bytes before these, for a file in pieces.
inline std::uint32_t plain_crc32(std::string_view bytes, std::uint32_t crc = 0) {
  crc = ~crc;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return ~crc;
}

// Raw deflate, as ZIP holds it.
inline std::string deflated(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  std::string packed(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(packed.data());
  stream.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&stream, Z_FINISH);
  packed.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) {
    throw std::runtime_error("deflate");
  }
  return packed;
}

enum class Descriptor { none, with_signature, without_signature };

struct ZipFileLayout {
  std::string name;
  std::string content;
  std::uint16_t method = 8;  // 8 deflated; any other: the content written as it is
  Descriptor descriptor = Descriptor::none;
  std::uint16_t flags = 0;                   // more flag bits, in both headers
  std::optional<std::uint16_t> local_flags;  // the local header's, instead of the central entry's
  // Values written instead of the true ones, in both headers and the
  // data descriptor.
  std::optional<std::uint32_t> crc32;
  std::optional<std::uint32_t> packed_size;
  std::optional<std::uint32_t> unpacked_size;
  std::optional<std::uint32_t> local_offset;  // in the central entry
  std::optional<std::uint32_t> descriptor_crc32;
  std::optional<std::string> data;        // the packed bytes
  std::optional<std::string> local_name;  // in the local header
  std::string local_extra;                // the local header's extra field
  std::string central_extra;              // the central entry's extra field
};

struct ZipLayout {
  std::vector<ZipFileLayout> files;
  std::string comment;          // the archive's comment
  std::string prefix;           // bytes before the first local header
  std::string trailer;          // bytes after the end record
  std::string directory_slack;  // bytes after the last central entry, within the directory's size
  // Values written instead of the true ones in the end record.
  std::optional<std::uint16_t> entries;
  std::optional<std::uint32_t> directory_size;
  std::optional<std::uint32_t> directory_offset;
  std::uint16_t disk = 0;
};

inline void put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

inline void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

inline std::uint32_t size32(std::size_t size) {
  return static_cast<std::uint32_t>(size);
}

inline std::string zip_bytes(const ZipLayout& layout) {
  std::string out = layout.prefix;
  std::string directory;
  for (const ZipFileLayout& file : layout.files) {
    const std::string data =
        file.data.value_or(file.method == 8 ? deflated(file.content) : file.content);
    const std::uint32_t crc = file.crc32.value_or(plain_crc32(file.content));
    const std::uint32_t packed = file.packed_size.value_or(size32(data.size()));
    const std::uint32_t unpacked = file.unpacked_size.value_or(size32(file.content.size()));
    const bool descriptor = file.descriptor != Descriptor::none;
    const std::uint16_t flags = static_cast<std::uint16_t>(file.flags | (descriptor ? 8 : 0));
    const std::uint32_t offset = file.local_offset.value_or(size32(out.size()));
    const std::string local_name = file.local_name.value_or(file.name);

    out += "PK\3\4";
    put16(out, 20);  // version needed
    put16(out, file.local_flags.value_or(flags));
    put16(out, file.method);
    put16(out, 0x6000);  // time
    put16(out, 0x5842);  // date
    put32(out, descriptor ? 0 : crc);
    put32(out, descriptor ? 0 : packed);
    put32(out, descriptor ? 0 : unpacked);
    put16(out, size32(local_name.size()));
    put16(out, size32(file.local_extra.size()));
    out += local_name + file.local_extra + data;
    if (file.descriptor == Descriptor::with_signature) {
      out += "PK\7\x08";
    }
    if (descriptor) {
      put32(out, file.descriptor_crc32.value_or(crc));
      put32(out, packed);
      put32(out, unpacked);
    }

    directory += "PK\1\2";
    put16(directory, 20);  // version made by
    put16(directory, 20);  // version needed
    put16(directory, flags);
    put16(directory, file.method);
    put16(directory, 0x6000);
    put16(directory, 0x5842);
    put32(directory, crc);
    put32(directory, packed);
    put32(directory, unpacked);
    put16(directory, size32(file.name.size()));
    put16(directory, size32(file.central_extra.size()));
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += file.name + file.central_extra;
  }
  directory += layout.directory_slack;
  const std::uint32_t directory_offset = layout.directory_offset.value_or(size32(out.size()));
  out += directory;
  out += "PK\5\6";
  put16(out, layout.disk);
  put16(out, layout.disk);
  const std::uint16_t entries =
      layout.entries.value_or(static_cast<std::uint16_t>(layout.files.size()));
  put16(out, entries);
  put16(out, entries);
  put32(out, layout.directory_size.value_or(size32(directory.size())));
  put32(out, directory_offset);
  put16(out, size32(layout.comment.size()));
  out += layout.comment + layout.trailer;
  return out;
}

// The bytes of an archive as its source, noting any read beyond them.
struct MemoryArchive {
  std::string bytes;
  bool read_outside = false;

  // Bound to this object, which must outlive it.
  ArchiveSource source() {
    ArchiveSource s;
    s.size = bytes.size();
    s.read = [this](std::uint64_t offset, char* into, std::size_t count, std::string& reason) {
      if (offset > bytes.size() || count > bytes.size() - offset) {
        read_outside = true;
        reason = "read outside the archive";
        return false;
      }
      if (count > 0) {
        std::memcpy(into, bytes.data() + offset, count);
      }
      return true;
    };
    return s;
  }
};

// A sound archive of one file, deflated, as a weekly nodelist arrives.
inline std::string zip_of_one_file(const std::string& name, const std::string& content) {
  ZipLayout layout;
  layout.files = {ZipFileLayout{}};
  layout.files[0].name = name;
  layout.files[0].content = content;
  return zip_bytes(layout);
}

}  // namespace test_support
