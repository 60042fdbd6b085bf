// An entry's fields against the plain reading of them (support/
// plain_entry_walk.h): the program marks the delimiters and colons of an
// entry 16 bytes at a time, splits off only fields 0 to 5, finds the later
// ones from their colons and lowercases in long pieces; on generated
// entries, with blanks in the address too, it must hand out the same
// fields at the same places and leave every field that can be read as a
// split of the whole entry and a walk over all its fields leave them. The
// operations the rules make on fields must give what their plain forms
// give.
#include "output/entry_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/plain_entry_walk.h"

namespace {

using test_support::operations_difference;
using test_support::walk_difference;

std::string random_text(const std::string& alphabet, std::size_t length, std::mt19937& random) {
  std::string text;
  for (std::size_t k = 0; k < length; ++k) {
    text += alphabet[random() % alphabet.size()];
  }
  return text;
}

// Entries as the nodelist gives them and as it should not: field bytes in
// both cases, the flag names, colons, dots, underscores, white space that
// is no delimiter, bytes from 0x80 on, and the delimiters, often enough
// for entries of many short fields. Most are short, some run over several
// words of 64 bits, and one working space takes them all in turn, so that
// nothing of a longer entry may reach a shorter one.
struct GeneratedEntry {
  std::string address;
  std::string line;
};

GeneratedEntry generated_entry(std::mt19937& random) {
  const std::string alphabet = "IBNAibna:::.._xZ\t\r\v\xC4\x80,,,,, ";
  const std::string address_alphabet = "0129:/ Hub";
  GeneratedEntry entry{"2:999/" + std::to_string(random() % 200), {}};
  if (random() % 4 == 0) {
    // As number fields with blanks make them: "2:999/ 123", "2:9 99/5".
    entry.address = random_text(address_alphabet, 1 + random() % 16, random);
  }
  const std::size_t length = random() % 8 == 0 ? random() % 300 : random() % 70;
  entry.line = random_text(alphabet, length, random);
  if (random() % 2 == 0) {
    entry.line += "\n";
  }
  return entry;
}

TEST(EntryFields, WalkAsThePlainWalkOnGeneratedEntries) {
  std::mt19937 random(20250301);
  EntryFields fields;
  for (int round = 0; round < 20000; ++round) {
    const GeneratedEntry e = generated_entry(random);
    ASSERT_EQ(walk_difference(fields, e.address, e.line), "")
        << "entry \"" << e.address << " " << e.line << "\"";
  }
}

TEST(EntryFields, OperationsAsTheirPlainFormsOnGeneratedEntries) {
  std::mt19937 random(20250302);
  EntryFields fields;
  for (int round = 0; round < 3000; ++round) {
    const GeneratedEntry e = generated_entry(random);
    ASSERT_EQ(operations_difference(fields, e.address, e.line), "")
        << "entry \"" << e.address << " " << e.line << "\"";
  }
}

// Fields ending next to each place where the program switches from one
// way to another: a piece of 16 bytes, a word of 64 bits.
TEST(EntryFields, FieldsAroundPieceAndWordEnds) {
  EntryFields fields;
  for (std::size_t before = 0; before < 140; ++before) {
    for (const char* const flag : {"IBN:Host.Example:24554", ":", "ina:", "x,IBN:a", "A:B:C"}) {
      const std::string line = "," + std::string(before, 'n') + "," + flag + ",Tail_" +
                               std::string(before % 70, 'T') + ",IBN:" + std::string(before, 'H') +
                               "\n";
      ASSERT_EQ(walk_difference(fields, "2:999/1", line), "") << line;
      ASSERT_EQ(operations_difference(fields, "2:999/1", line), "") << line;
    }
  }
}

TEST(EntryFields, NodelistShapedEntries) {
  const char* const lines[] = {
      "Zone,2,Europe_Zone,Somewhere,Zed_Coord,-Unpublished-,300,CM,"
      "IBN:zone.example,INA:zonegate,IBN:24555,INA:Zone-Ina.Example:24554\n",
      ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\n",
      ",1,S,IBN:A.B,INA:C.D:1,IBN:E,-,300,CM,X:Y,IBN:f.example\n",  // flags in fields 3 to 5
      "Pvt,126,IBN:pvt.example,Town,Pat_Pvt,-,300,CM\n",
      ",135,Big_BBS,New York,Nina_York,-Unpublished-,300,CM,IBN:ny.example,INA:ny.example\n",
      ",1,A,B\n",
      ",1,A,B:C",
      ",1",
      "",
  };
  EntryFields fields;
  for (const char* const line : lines) {
    for (const char* const address : {"2:999/1", "2:999/ 1", "1 2 3 ibn:4/5", "9 99:7 7/ 0"}) {
      EXPECT_EQ(walk_difference(fields, address, line), "")
          << "entry \"" << address << " " << line << "\"";
      EXPECT_EQ(operations_difference(fields, address, line), "")
          << "entry \"" << address << " " << line << "\"";
    }
  }
}

// The same working space serves entry after entry: nothing of a longer
// entry before is left in the fields of a shorter one.
TEST(EntryFields, EachEntryStartsAfresh) {
  EntryFields fields;
  take_entry(fields, "2:999/1",
             ",1,Sys,Town,Op,-Unpublished-,300," + std::string(200, 'x') + ",IBN:a.example\n");
  take_entry(fields, "2:999/2", ",2,Sys\n");
  EXPECT_EQ(fields.numbered_count, 3U);
  EXPECT_EQ(field(fields, 2).view(), "Sys");
  EXPECT_EQ(field(fields, 4).view(), "");
  ColonWalk walk = start_colon_walk(fields);
  TextSpan found;
  EXPECT_FALSE(next_colon_field(fields, walk, found));
}

}  // namespace
