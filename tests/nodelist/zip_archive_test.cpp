/*
 * Builds ZIP archives in memory, sound ones and damaged ones, and checks that the reader gives
 * back exactly the packed file or refuses with the expected German message. Layout structs
 * describe an archive, zip_bytes turns them into bytes, and open_and_unpack runs read_zip_archive
 * and then unpack_zip_member on the result, gathering what both report in an Outcome. The order
 * matters, because the ZipMember filled by the first call is the input of the second.
 * MemoryArchive notes reads beyond its bytes, and three tests check that flag. One test reads from
 * a real file, and the last two cover the rules that match archive names, base names and day
 * numbers.
 */
#include "nodelist/zip_archive.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace {

using test_support::Descriptor;
using test_support::MemoryArchive;
using test_support::zip_bytes;
using test_support::ZipFileLayout;
using test_support::ZipLayout;

// A nodelist of the usual kind, CR LF and a closing 0x1A.
const std::string small_list =
    ";A FidoNet Nodelist for Friday, February 21, 2025 -- Day number 052 : 12345\r\n"
    "Zone,2,Europe,Town,Sysop,-Unpublished-,300,CM\r\n"
    ",1,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\n\x1a";

// Bytes that deflate into several pieces, varied enough not to shrink to
// nothing: a repeated nodelist line with a running number.
std::string large_list(std::size_t lines) {
  // The shortest line, the one for 0, has 60 bytes, so n lines give at least 60 * n bytes. Since
  // 7919 and 1000 share no factor, the BBS numbers run 0, 919, 838 and so on and come round again
  // after 1000 lines.
  std::string text;
  for (std::size_t i = 0; i < lines; ++i) {
    text += "," + std::to_string(i) + ",BBS_" + std::to_string(i * 7919 % 1000) +
            ",Town,Sysop,-Unpublished-,300,CM,IBN:host" + std::to_string(i) + ".example\r\n";
  }
  return text;
}

// The name has 12 characters, and the refusal test counts on that when it works out where the
// stored data begins. A longer or shorter name here would shift its byte edits onto other fields.
ZipFileLayout nodelist_file(std::uint16_t method = 8, Descriptor descriptor = Descriptor::none) {
  ZipFileLayout file;
  file.name = "NODELIST.052";
  file.content = small_list;
  file.method = method;
  file.descriptor = descriptor;
  return file;
}

// Settings of the archive as a whole, such as the comment, the trailer or the directory offset,
// keep their defaults here. A test that changes those fills a ZipLayout itself.
std::string one_file_archive(const ZipFileLayout& file) {
  ZipLayout layout;
  layout.files = {file};
  return zip_bytes(layout);
}

// The container read and the file unpacked, as the caller does.
struct Outcome {
  bool read = false;
  // Starts as a failure, so that a container refused by read_zip_archive, for which unpacking is
  // not tried, does not look unpacked.
  UnpackResult result = UnpackResult::archive_broken;
  ZipMember member;
  std::string reason;
  std::string unpacked;
  std::vector<std::size_t> pieces;
  bool read_outside = false;
};

// Both steps write to the same reason, so the text describes whichever of them refused. The sink
// accepts each piece, which means that sink_failed cannot be the right answer for an archive
// opened here.
Outcome open_and_unpack(const std::string& bytes) {
  MemoryArchive archive{bytes};
  const ArchiveSource source = archive.source();
  Outcome outcome;
  outcome.read = read_zip_archive(source, outcome.member, outcome.reason);
  if (outcome.read) {
    auto sink = [&outcome](std::string_view piece) {
      outcome.unpacked.append(piece);
      outcome.pieces.push_back(piece.size());
      return true;
    };
    outcome.result = unpack_zip_member(source, outcome.member, sink, outcome.reason);
  }
  // Taken after both steps, so that one flag covers the reads of the directory as well as those of
  // the data.
  outcome.read_outside = archive.read_outside;
  return outcome;
}

TEST(ZipArchive, UnpacksStoredAndDeflatedFilesWithAndWithoutDataDescriptor) {
  const std::string large = large_list(20000);  // about 1.5 MB, many pieces
  // Guards the two large cases: more than 1000000 bytes in pieces of at most 65536 need at least
  // 16 pieces. With a smaller text the limit on the piece size would hardly be put to use.
  ASSERT_GT(large.size(), 1000000u);
  const struct {
    const char* what;
    std::uint16_t method;
    Descriptor descriptor;
    std::string content;
  } cases[] = {
      {"stored", 0, Descriptor::none, small_list},
      {"deflated", 8, Descriptor::none, small_list},
      {"stored, descriptor with signature", 0, Descriptor::with_signature, small_list},
      {"deflated, descriptor with signature", 8, Descriptor::with_signature, small_list},
      {"stored, descriptor without signature", 0, Descriptor::without_signature, small_list},
      {"deflated, descriptor without signature", 8, Descriptor::without_signature, small_list},
      {"empty, stored", 0, Descriptor::none, ""},
      {"empty, deflated", 8, Descriptor::none, ""},
      {"large, stored", 0, Descriptor::none, large},
      {"large, deflated with descriptor", 8, Descriptor::with_signature, large},
  };
  for (const auto& c : cases) {
    ZipFileLayout file = nodelist_file(c.method, c.descriptor);
    // Replaces the small list. The size and CRC-32 expected below are computed from this content
    // and not from constants, so a new row needs no further numbers.
    file.content = c.content;
    const Outcome outcome = open_and_unpack(one_file_archive(file));
    // Stops the whole test when the container is refused, since the member's fields checked below
    // would then say nothing.
    ASSERT_TRUE(outcome.read) << c.what << ": " << outcome.reason;
    EXPECT_EQ(outcome.result, UnpackResult::unpacked) << c.what << ": " << outcome.reason;
    EXPECT_EQ(outcome.member.name, "NODELIST.052") << c.what;
    EXPECT_EQ(outcome.member.method, c.method) << c.what;
    EXPECT_EQ(outcome.member.unpacked_size, c.content.size()) << c.what;
    EXPECT_EQ(outcome.member.crc32, test_support::plain_crc32(c.content)) << c.what;
    // Compared as a bool, so that a failing large case does not print more than a megabyte of text
    // twice.
    EXPECT_TRUE(outcome.unpacked == c.content) << c.what;
    for (const std::size_t piece : outcome.pieces) {
      EXPECT_LE(piece, 64u * 1024u) << c.what << ": the file is handed on in pieces";
    }
    EXPECT_FALSE(outcome.read_outside) << c.what;
  }
}

TEST(ZipArchive, ReadsWhatArchiversPutAroundTheFile) {
  ZipLayout layout;
  layout.files = {nodelist_file()};
  // The length is given because the bytes contain zeros; built from the bare literal, the string
  // would end after three characters. The field is two bytes of id, the size 5 in little endian
  // and five bytes of data. It is longer than the central one, 9 bytes against 5, so the data
  // begins at 30 + 12 + 9 = 51, which can be learned from the local header but not from the
  // central entry.
  layout.files[0].local_extra = std::string("UT\5\0\1\0\0\0\0", 9);  // a time stamp field
  layout.files[0].central_extra = std::string("UT\1\0\1", 5);
  // A signature inside the comment is no end record: what follows it
  // cannot be one.
  layout.comment = "fsxNet weekly PK\5\6 nodelist";
  // With bytes after it, the end record's comment no longer reaches the end of the file, and the
  // archive must be accepted all the same.
  layout.trailer = "junk after the end record";
  const Outcome commented = open_and_unpack(zip_bytes(layout));
  EXPECT_EQ(commented.result, UnpackResult::unpacked) << commented.reason;
  EXPECT_EQ(commented.unpacked, small_list);

  // The longest comment: the end record is 65535 + 22 bytes from the end.
  layout.comment = std::string(65535, 'c');
  // Bytes after the longest comment would push the end record further than 65557 bytes from the
  // end, past the distance this case is about. The extra fields set above stay in place.
  layout.trailer.clear();
  const Outcome longest = open_and_unpack(zip_bytes(layout));
  EXPECT_EQ(longest.result, UnpackResult::unpacked) << longest.reason;
  EXPECT_EQ(longest.unpacked, small_list);
}

// Eight digits and the closing zero fill the nine characters exactly. Leading zeros are kept, as
// in the messages: 7 becomes 00000007.
std::string hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
  return text;
}

TEST(ZipArchive, RefusesWhatCannotBeUnpackedAndSaysWhy) {
  const std::string not_an_archive =
      "kein ZIP-Archiv (kein Ende eines zentralen Verzeichnisses gefunden)";
  // Stored, not deflated, so that the list's own bytes stand in the archive and a single one can
  // be changed at a known place.
  const std::string good = one_file_archive(nodelist_file(0));
  const std::size_t data_at = 30 + 12;  // the stored data, after the local header and name

  // The change is applied to a complete one-file layout before the bytes are made, so a row states
  // just the one thing that is wrong. file_with does the same for the settings of the file, which
  // is deflated unless the row sets another method.
  const auto archive_with = [](auto change) {
    ZipLayout layout;
    layout.files = {nodelist_file()};
    change(layout);
    return zip_bytes(layout);
  };
  const auto file_with = [](auto change) {
    ZipFileLayout file = nodelist_file();
    change(file);
    return one_file_archive(file);
  };
  std::string changed_byte = good;
  // Byte 60 of the list is the b of "number", and flipping 0x20 makes it a B. Sizes and headers
  // still agree, so the checksum is what gives the change away.
  changed_byte[data_at + 60] ^= 0x20;
  std::string zip64_local = good;
  // Offset 18 holds the packed size and offset 22 the unpacked size, four bytes each. Both become
  // 0xFFFFFFFF, the mark that the real sizes are in a ZIP64 field, while the central entry keeps
  // its ordinary values.
  zip64_local.replace(18, 8, 8, '\xff');  // the local header's sizes
  std::string changed_signature = good;
  changed_signature[2] = 'X';  // the local header's
  // Serves two ends: its length tells where the central directory begins, and rows below cut it or
  // add to it. With N packed bytes the directory starts at 42 + N. A local header placed at 12 + N
  // then has its 30 fixed bytes just before the directory and its name inside it.
  const std::string packed = test_support::deflated(small_list);
  // The deflated file's central directory follows its local header, name
  // and data.
  const auto directory_at = static_cast<std::uint32_t>(data_at + packed.size());

  // The reasons are compared whole, so a reworded message or a changed size limit has to be
  // changed here too. The directory sizes follow from the one entry, which takes 46 + 12 = 58
  // bytes: a stated 60 reaches two bytes into the end record, while 40 and 20 end inside the
  // entry's fixed part.
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty file", "", not_an_archive},
      {"no end record", small_list, not_an_archive},
      {"cut short in the end record", good.substr(0, good.size() - 5), not_an_archive},
      {"cut short before the central directory", good.substr(0, data_at + 20), not_an_archive},
      {"two files", archive_with([](ZipLayout& s) {
         s.files.push_back(nodelist_file());
         s.files[1].name = "NODELIST.045";
       }),
       "Archiv enthaelt 2 Dateien statt einer"},
      {"no file", archive_with([](ZipLayout& s) { s.files.clear(); }),
       "Archiv enthaelt 0 Dateien statt einer"},
      {"split over disks", archive_with([](ZipLayout& s) { s.disk = 1; }),
       "mehrteiliges ZIP-Archiv"},
      {"ZIP64", archive_with([](ZipLayout& s) { s.directory_offset = 0xFFFFFFFF; }),
       "ZIP64-Archiv"},
      {"ZIP64 sizes", file_with([](ZipFileLayout& f) { f.packed_size = 0xFFFFFFFF; }),
       "ZIP64-Archiv"},
      {"ZIP64 sizes in the local header", zip64_local, "ZIP64-Archiv"},
      {"central directory past the end",
       archive_with([](ZipLayout& s) { s.directory_offset = 0x00100000; }),
       "zentrales Verzeichnis liegt ausserhalb der Datei"},
      {"central directory running into the end record",
       archive_with([](ZipLayout& s) { s.directory_size = 60; }),
       "zentrales Verzeichnis liegt ausserhalb der Datei"},
      {"central directory too small", archive_with([](ZipLayout& s) { s.directory_size = 40; }),
       "zentrales Verzeichnis ist beschaedigt"},
      // Shorter than the fixed part of its entry: the entry's fields lie
      // beyond the bytes read.
      {"central directory shorter than an entry",
       archive_with([](ZipLayout& s) { s.directory_size = 20; }),
       "zentrales Verzeichnis ist beschaedigt"},
      {"central directory longer than its one entry",
       archive_with([](ZipLayout& s) { s.directory_slack = "PK\1\2"; }),
       "zentrales Verzeichnis ist beschaedigt"},
      {"encrypted", file_with([](ZipFileLayout& f) { f.flags = 1; }),
       "Datei NODELIST.052 ist verschluesselt"},
      {"strongly encrypted", file_with([](ZipFileLayout& f) { f.flags = 0x40; }),
       "Datei NODELIST.052 ist verschluesselt"},
      {"shrunk", file_with([](ZipFileLayout& f) { f.method = 1; }),
       "Datei NODELIST.052 ist mit Methode 1 gepackt (gelesen werden nur 0 und 8)"},
      {"imploded", file_with([](ZipFileLayout& f) { f.method = 6; }),
       "Datei NODELIST.052 ist mit Methode 6 gepackt (gelesen werden nur 0 und 8)"},
      {"bzip2", file_with([](ZipFileLayout& f) { f.method = 12; }),
       "Datei NODELIST.052 ist mit Methode 12 gepackt (gelesen werden nur 0 und 8)"},
      {"stated size over the limit",
       file_with([](ZipFileLayout& f) { f.unpacked_size = most_unpacked_size + 1; }),
       "Datei NODELIST.052 ist laut Archiv 268435457 Bytes gross (hoechstens 268435456)"},
      {"stored with two sizes", file_with([](ZipFileLayout& f) {
         // A stored file has the same size packed and unpacked, so a packed size of 10 beside the
         // list's real length contradicts itself before a byte of data is looked at.
         f.method = 0;
         f.packed_size = 10;
       }),
       "Datei NODELIST.052 ist ungepackt, nennt aber zwei verschiedene Groessen"},
      {"local header offset past the end",
       file_with([](ZipFileLayout& f) { f.local_offset = 0x7FFFFFF0; }),
       "lokaler Kopf von NODELIST.052 liegt ausserhalb der Datei"},
      // The local header fits before the central directory, its name does not.
      {"local name running into the central directory",
       file_with([directory_at](ZipFileLayout& f) { f.local_offset = directory_at - 30; }),
       "lokaler Kopf von NODELIST.052 liegt ausserhalb der Datei"},
      {"local header without signature", changed_signature,
       "lokaler Kopf von NODELIST.052 passt nicht zum zentralen Verzeichnis"},
      {"local name differs", file_with([](ZipFileLayout& f) { f.local_name = "NODELIST.053"; }),
       "lokaler Kopf von NODELIST.052 passt nicht zum zentralen Verzeichnis"},
      {"data descriptor in the central entry only", file_with([](ZipFileLayout& f) {
         f.descriptor = Descriptor::with_signature;
         // Clears the descriptor bit, value 8, in the local header while the central entry keeps
         // it. The next row is the reverse, with the bit set in the local header alone.
         f.local_flags = 0;
       }),
       "lokaler Kopf von NODELIST.052 passt nicht zum zentralen Verzeichnis"},
      {"data descriptor in the local header only",
       file_with([](ZipFileLayout& f) { f.local_flags = 8; }),
       "lokaler Kopf von NODELIST.052 passt nicht zum zentralen Verzeichnis"},
      {"packed size past the central directory",
       file_with([](ZipFileLayout& f) { f.packed_size = 100000; }),
       "Daten von NODELIST.052 liegen ausserhalb der Datei"},
      {"data descriptor differs", file_with([](ZipFileLayout& f) {
         f.descriptor = Descriptor::with_signature;
         f.descriptor_crc32 = 7;
       }),
       "Datenbeschreibung von NODELIST.052 passt nicht zum zentralen Verzeichnis"},
      {"data descriptor missing", file_with([](ZipFileLayout& f) { f.flags = 8; }),
       "Datenbeschreibung von NODELIST.052 passt nicht zum zentralen Verzeichnis"},
      {"changed byte", changed_byte,
       "CRC-32 von NODELIST.052 falsch: erwartet " + hex8(test_support::plain_crc32(small_list)) +
           ", berechnet " +
           hex8(test_support::plain_crc32(changed_byte.substr(data_at, small_list.size())))},
      {"stated CRC-32 differs", file_with([](ZipFileLayout& f) { f.crc32 = 0x12345678; }),
       "CRC-32 von NODELIST.052 falsch: erwartet 12345678, berechnet " +
           hex8(test_support::plain_crc32(small_list))},
      {"more bytes than stated", file_with([](ZipFileLayout& f) { f.unpacked_size = 100; }),
       "Datei NODELIST.052 ergibt mehr als die angegebenen 100 Bytes"},
      {"fewer bytes than stated", file_with([](ZipFileLayout& f) { f.unpacked_size = 1000; }),
       "Datei NODELIST.052 ergibt " + std::to_string(small_list.size()) +
           " statt der angegebenen 1000 Bytes"},
      {"not deflate data", file_with([](ZipFileLayout& f) { f.data = std::string(40, '\xff'); }),
       "Daten von NODELIST.052 lassen sich nicht entpacken"},
      {"deflate stream cut short",
       file_with([&packed](ZipFileLayout& f) { f.data = packed.substr(0, packed.size() / 2); }),
       "Daten von NODELIST.052 enden vorzeitig"},
      {"bytes after the deflate stream",
       file_with([&packed](ZipFileLayout& f) { f.data = packed + "xyz"; }),
       "nach den gepackten Daten von NODELIST.052 folgen weitere Bytes"},
      // A name from inside the archive is shown with its odd bytes escaped.
      {"odd bytes in the name", file_with([](ZipFileLayout& f) {
         // The escape \x1b ends at the bracket, which is no hex digit. The line feed and the
         // escape character come out as \x0A and \x1B, while the printable [2J stays as it is. The
         // encryption flag is there just to get a message that contains the name.
         f.name = "NODE\nLIST\x1b[2J.052";
         f.flags = 1;
       }),
       "Datei NODE\\x0ALIST\\x1B[2J.052 ist verschluesselt"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = open_and_unpack(c.bytes);
    // A row does not say which of the two steps has to refuse; either will do, as long as the
    // reason is the expected one.
    EXPECT_FALSE(outcome.read && outcome.result == UnpackResult::unpacked) << c.what;
    EXPECT_NE(outcome.result, UnpackResult::sink_failed) << c.what;
    EXPECT_EQ(outcome.reason, c.reason) << c.what;
    EXPECT_FALSE(outcome.read_outside) << c.what;
  }
}

// Cut anywhere or with any one byte changed, an archive is refused or
// gives exactly its file: never other bytes, never a read beyond it.
TEST(ZipArchive, EveryCutAndEveryChangedByteIsRefusedOrGivesTheFile) {
  for (const Descriptor descriptor : {Descriptor::none, Descriptor::with_signature}) {
    for (const std::uint16_t method : {std::uint16_t{0}, std::uint16_t{8}}) {
      const std::string good = one_file_archive(nodelist_file(method, descriptor));
      // Runs from the empty string to the archive without its last byte. The whole archive is left
      // out, since it has to unpack and each shorter one must be refused with a reason.
      for (std::size_t size = 0; size < good.size(); ++size) {
        const Outcome outcome = open_and_unpack(good.substr(0, size));
        EXPECT_FALSE(outcome.read && outcome.result == UnpackResult::unpacked) << size;
        EXPECT_FALSE(outcome.reason.empty()) << size;
        EXPECT_FALSE(outcome.read_outside) << size;
      }
      for (std::size_t at = 0; at < good.size(); ++at) {
        // Flips the lowest and the highest bit in separate runs, each on a fresh copy, so that
        // exactly one byte differs from the good archive.
        for (const int flip : {0x01, 0x80}) {
          std::string changed = good;
          changed[at] = static_cast<char>(changed[at] ^ flip);
          const Outcome outcome = open_and_unpack(changed);
          // Acceptance is no failure in itself, as a changed byte need not touch what the file's
          // content depends on. What counts is that an accepted archive still yields the list.
          if (outcome.read && outcome.result == UnpackResult::unpacked) {
            EXPECT_TRUE(outcome.unpacked == small_list) << "byte " << at;
          }
          EXPECT_FALSE(outcome.read_outside) << "byte " << at;
        }
      }
    }
  }
}

TEST(ZipArchive, StopsAtTheFirstByteBeyondTheStatedSize) {
  // A megabyte of zeros deflates to about a kilobyte; stated as 1000 bytes.
  ZipFileLayout bomb = nodelist_file();
  bomb.content = std::string(1 << 20, '\0');
  bomb.unpacked_size = 1000;
  const Outcome outcome = open_and_unpack(one_file_archive(bomb));
  // The container must be readable: 1000 is a permitted size, and that it is wrong shows up no
  // earlier than during unpacking.
  ASSERT_TRUE(outcome.read) << outcome.reason;
  EXPECT_EQ(outcome.result, UnpackResult::archive_broken);
  EXPECT_TRUE(outcome.unpacked.empty()) << "the piece beyond the stated size is not handed on";
}

TEST(ZipArchive, StopsWhenTheSinkRefuses) {
  ZipFileLayout file = nodelist_file();
  // At least 300000 bytes, which is five pieces or more at 65536 bytes each. A single call of the
  // sink therefore shows that unpacking stopped, and not that there was nothing left to hand on.
  file.content = large_list(5000);
  // Done without open_and_unpack, whose sink accepts everything.
  MemoryArchive archive{one_file_archive(file)};
  const ArchiveSource source = archive.source();
  ZipMember member;
  std::string reason;
  ASSERT_TRUE(read_zip_archive(source, member, reason)) << reason;
  int calls = 0;
  auto refusing = [&calls](std::string_view) {
    ++calls;
    return false;
  };
  EXPECT_EQ(unpack_zip_member(source, member, refusing, reason), UnpackResult::sink_failed);
  EXPECT_EQ(calls, 1);
}

// The real file as the caller opens it.
TEST(ZipArchive, ReadsFromAFile) {
  test_support::TempDir dir;
  ZipFileLayout file = nodelist_file(8, Descriptor::without_signature);
  file.content = large_list(3000);
  test_support::write_file(dir.file("NODELIST.Z52"), one_file_archive(file));
  test_support::write_file(dir.file("empty.z52"), "");

  platform::InputFailure failure;
  std::FILE* opened = platform::open_for_reading(dir.file("NODELIST.Z52"), failure);
  ASSERT_NE(opened, nullptr);
  ArchiveSource source;
  std::string reason;
  ASSERT_TRUE(archive_source_of_file(opened, source, reason)) << reason;
  ZipMember member;
  ASSERT_TRUE(read_zip_archive(source, member, reason)) << reason;
  std::string unpacked;
  auto sink = [&unpacked](std::string_view piece) {
    unpacked.append(piece);
    return true;
  };
  EXPECT_EQ(unpack_zip_member(source, member, sink, reason), UnpackResult::unpacked) << reason;
  EXPECT_TRUE(unpacked == file.content);
  // The source was made from this open file, so it is closed after the last read through that
  // source.
  std::fclose(opened);

  opened = platform::open_for_reading(dir.file("empty.z52"), failure);
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(archive_source_of_file(opened, source, reason)) << reason;
  // The source is the one used for the first file, so its size has to be set anew. An empty file
  // is still a valid source; it is read_zip_archive that refuses it.
  EXPECT_EQ(source.size, 0u);
  EXPECT_FALSE(read_zip_archive(source, member, reason));
  EXPECT_EQ(reason, "kein ZIP-Archiv (kein Ende eines zentralen Verzeichnisses gefunden)");
  std::fclose(opened);
}

TEST(ZipCandidate, ArchiveNamesAreZAndTwoDigitsInAnyLetterCase) {
  // The digits are returned as a number, and since z00 gives 0, a name that is no archive has to
  // give -1 and cannot give 0. The dot and exactly two digits at the very end are required, so Z52
  // alone, .Z523 and .Z52.bak are all refused.
  const struct {
    const char* name;
    int digits;
  } cases[] = {
      {"NODELIST.Z52", 52}, {"fsxnet.z34", 34},       {"nodelist.z00", 0}, {"NODEDIFF.Z07", 7},
      {"NODELIST.A52", -1}, {"NODELIST.052", -1},     {"NODELIST.Z5", -1}, {"NODELIST.Z523", -1},
      {"NODELIST.Z5A", -1}, {"NODELIST.Z52.bak", -1}, {"Z52", -1},         {"nodelist.z52/", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zip_archive_digits(c.name), c.digits) << c.name;
  }
}

TEST(ZipCandidate, TheOneFileIsTheBaseWithADayEndingInTheArchivesDigits) {
  // The day has exactly three digits and its last two must equal the archive's: digits 52 accept
  // 052, 152 and 352, but not 520 or 053. The base is compared without regard to letter case and
  // must match in full, so neither NODELISTS nor ODELIST passes for nodelist.
  const struct {
    const char* member;
    const char* base;
    int digits;
    int day;
  } cases[] = {
      {"NODELIST.052", "nodelist", 52, 52},
      {"nodelist.152", "nodelist", 52, 152},
      {"NodeList.352", "nodelist", 52, 352},
      {"FSXNET.034", "fsxnet", 34, 34},
      {"nodediff.007", "nodediff", 7, 7},
      {"NODELIST.053", "nodelist", 52, -1},  // other day digits
      {"NODELIST.520", "nodelist", 52, -1},
      {"FSXNET.034", "nodelist", 34, -1},  // another base
      {"NODELISTS.052", "nodelist", 52, -1},
      {"ODELIST.052", "nodelist", 52, -1},
      {"NODELIST.52", "nodelist", 52, -1},
      {"NODELIST.0052", "nodelist", 52, -1},
      {"NODELIST.05A", "nodelist", 52, -1},
      {"NODELIST", "nodelist", 52, -1},
      {"", "nodelist", 52, -1},
      // A name with a path in it is never the base.
      {"fido/NODELIST.052", "nodelist", 52, -1},
      {"../NODELIST.052", "nodelist", 52, -1},
      {"C:\\NODELIST.052", "nodelist", 52, -1},
      {"NODELIST.052/", "nodelist", 52, -1},
  };
  for (const auto& c : cases) {
    ZipMember member;
    member.name = c.member;
    std::string reason;
    EXPECT_EQ(zip_candidate_day(member, c.base, c.digits, reason), c.day)
        << c.member << " for " << c.base;
    // A reason is written exactly when no day is returned, so a caller may show it whenever the
    // result is negative.
    EXPECT_EQ(reason.empty(), c.day >= 0) << c.member;
  }
  ZipMember member;
  member.name = "../NODELIST\r.053";
  std::string reason;
  // The digits 2 appear in the message as ?02, padded to two places behind a mark for the open
  // first digit. The carriage return in the member's name comes out as \x0D.
  EXPECT_EQ(zip_candidate_day(member, "nodelist", 2, reason), -1);
  EXPECT_EQ(reason, "Datei im Archiv heisst ../NODELIST\\x0D.053, erwartet nodelist.?02");
}

}  // namespace
