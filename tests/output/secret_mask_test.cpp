// Masking the secrets of binkd configuration lines before they are listed.
// The lines follow binkd's own syntax:
//   node [options] address [options] [hosts|-] [inpwd[,pktpwd[,outpwd]]|-] [flavour [obox [ibox]]]
//   defnode [options] [hosts|-] [password|-] ...
//   proxy|socks host[:port][/user[/password[/...]]]
// where options may stand anywhere after the keyword, "-bw", "-pipe",
// "-proxy" and "-socks" taking the next word, and words are read as binkd
// reads them (double quotes, backslashes, blanks, '#' remarks). Only the
// secrets change; everything else, spacing and line feed included, must
// come out byte for byte as it went in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/secret_mask.h"

namespace {

// One row of the table: a configuration line and the exact text its listing must give. A row whose
// two strings are equal is a test too: it guards against masking something that is no secret.
struct MaskCase {
  // Names the row in a failure message; it plays no part in the comparison.
  const char* what;
  // A std::string and not a C string, because some rows hold a NUL in mid-line and are built with
  // an explicit length. That length counts the literal's own closing zero byte as well: "node
  // 2:1/1 host pw" is 18 bytes, the NUL, blank, 'x' and line feed make 22, and the closing byte
  // makes 23.
  std::string line;
  // The mask is eight stars whatever the length of the secret, so the two strings may differ in
  // size. In the NUL row the two bytes "pw" become eight stars, and the length given grows from 23
  // to 29. A new row with an explicit length has to be counted the same way.
  std::string expected;
};

// The rows are independent of one another, so their order carries no meaning and a new one can go
// beside its kin. They go through masked(), which takes each line whole; lines shown in pieces,
// lines over 1024 bytes and lines whose shown text differs from the file bytes have their own
// tests below.
const std::vector<MaskCase>& cases() {
  // Two distinctions are easy to break here. For a node or defnode password the stars replace the
  // whole word, quotes and backslashes included, while in a proxy or socks argument they replace
  // only the password between the slashes, so quotes around the argument stay. And an empty proxy
  // password, as in "user//x", gets no stars at all, since there is nothing to hide.
  static const std::vector<MaskCase> table = {
      // node lines
      {"hosts '-' and a password", "node 2:5047/888 - password\n", "node 2:5047/888 - ********\n"},
      {"host, password, flavour and boxes",
       "node 2:5047/999 host.example secret i /fido/to999 /fido/from999\n",
       "node 2:5047/999 host.example ******** i /fido/to999 /fido/from999\n"},
      {"address with domain, host with port", "node 2:5047/15@fidonet host.example:24554 pw\n",
       "node 2:5047/15@fidonet host.example:24554 ********\n"},
      {"password '-' is kept", "node 2:5047/2 host.example - c\n",
       "node 2:5047/2 host.example - c\n"},
      {"a node line as this program writes it",
       "node 2:999/123@fidonet bbs.host.example - # jane_doe\n",
       "node 2:999/123@fidonet bbs.host.example - # jane_doe\n"},
      {"hosts and password both '-'", "node 2:5047/16 - - c /fido/obox\n",
       "node 2:5047/16 - - c /fido/obox\n"},
      {"in, packet and out password: one word", "node 2:5047/3 host.example in,pkt,out c\n",
       "node 2:5047/3 host.example ******** c\n"},
      {"packet password left out", "node 2:5047/3 host.example in,,out\n",
       "node 2:5047/3 host.example ********\n"},
      {"-nr and -md before the hosts", "node 2:5047/1 -nr -md host.example:24554 pass1\n",
       "node 2:5047/1 -nr -md host.example:24554 ********\n"},
      {"-nd -md -crypt -ip -4", "node 2:5047/8 -nd -md -crypt -ip -4 host.example secret\n",
       "node 2:5047/8 -nd -md -crypt -ip -4 host.example ********\n"},
      {"-bw takes its rate as argument", "node 2:5047/6 -bw 10k/20k host.example secret\n",
       "node 2:5047/6 -bw 10k/20k host.example ********\n"},
      {"-bw between other options", "node 2:5047/7 -ip -bw 1M -4 host.example secret\n",
       "node 2:5047/7 -ip -bw 1M -4 host.example ********\n"},
      {"-pipe with a quoted command holding blanks and dashes",
       "node 2:5047/4 -pipe \"ssh -W *H:*I gate.example\" host.example secret\n",
       "node 2:5047/4 -pipe \"ssh -W *H:*I gate.example\" host.example ********\n"},
      {"-pipe with a one-word command", "node 2:5047/5 -pipe tunnel host.example pw\n",
       "node 2:5047/5 -pipe tunnel host.example ********\n"},
      {"address only", "node 2:5047/9\n", "node 2:5047/9\n"},
      {"address and option only", "node 2:5047/9 -nr\n", "node 2:5047/9 -nr\n"},
      {"hosts but no password", "node 2:5047/10 host.example\n", "node 2:5047/10 host.example\n"},
      {"upper-case keyword", "NODE 2:5047/11 host.example Secret\n",
       "NODE 2:5047/11 host.example ********\n"},
      {"tabs and runs of blanks stay as they are", "node\t2:5047/12   host.example\t\tsecret  i\n",
       "node\t2:5047/12   host.example\t\t********  i\n"},
      {"leading blanks", "   node 2:5047/13 h.example pw\n",
       "   node 2:5047/13 h.example ********\n"},
      {"no line feed at the end", "node 2:5047/14 h.example pw",
       "node 2:5047/14 h.example ********"},
      // options after the hosts or the password, and before the address
      {"an option after the hosts", "node 2:2448/20@fidonet host.example -md SECRET3\n",
       "node 2:2448/20@fidonet host.example -md ********\n"},
      {"options between and after", "node 2:1/3 host.example -nr pw3 -md i\n",
       "node 2:1/3 host.example -nr ******** -md i\n"},
      {"an option after hosts '-' and password '-'", "node 2:1/2 - - -md\n",
       "node 2:1/2 - - -md\n"},
      {"options before the address", "node -md -nr 2:1/1 host.example pw\n",
       "node -md -nr 2:1/1 host.example ********\n"},
      {"-bw before the address", "node -bw 10k 2:1/1 host.example pw\n",
       "node -bw 10k 2:1/1 host.example ********\n"},
      {"-bw after the hosts", "node 2:1/6 host.example -bw 10k/20k pw6\n",
       "node 2:1/6 host.example -bw 10k/20k ********\n"},
      {"-bw takes a word that begins with '-'", "node 2:1/6 host.example -bw -md pw\n",
       "node 2:1/6 host.example -bw -md ********\n"},
      {"-pipe after the hosts", "node 2:1/5 host.example -pipe \"ssh -W *H:*I g\" pw5\n",
       "node 2:1/5 host.example -pipe \"ssh -W *H:*I g\" ********\n"},
      {"-pipe after the password", "node 2:1/5 host.example pw5 -pipe \"nc *H *I\" h\n",
       "node 2:1/5 host.example ******** -pipe \"nc *H *I\" h\n"},
      {"-pipe as the last word", "node 2:1/5 host.example pw5 -pipe\n",
       "node 2:1/5 host.example ******** -pipe\n"},
      {"options in any letter case", "node 2:1/1 -PIPE cmd host.example -MD -Bw 5k pw\n",
       "node 2:1/1 -PIPE cmd host.example -MD -Bw 5k ********\n"},
      {"an unknown option is an option too", "node 2:1/1 host.example -secret\n",
       "node 2:1/1 host.example -secret\n"},
      // -proxy and -socks: a second secret
      {"-proxy and a password", "node 2:1/7 host.example -proxy p.example:3128/user/ppw pw7\n",
       "node 2:1/7 host.example -proxy p.example:3128/user/******** ********\n"},
      {"-socks before the hosts", "node 2:1/8 -socks s.example:1080/user/spw host.example pw8\n",
       "node 2:1/8 -socks s.example:1080/user/******** host.example ********\n"},
      {"-proxy for NTLM after the password",
       "node 2:1/7 host.example pw7 -proxy p.example:3128/user/ppw/myhost/DOM\n",
       "node 2:1/7 host.example ******** -proxy p.example:3128/user/********/myhost/DOM\n"},
      {"-proxy without a password, and password '-'",
       "node 2:1/7 host.example -proxy p.example:3128/user -\n",
       "node 2:1/7 host.example -proxy p.example:3128/user -\n"},
      {"-socks and -proxy in one line",
       "node 2:1/7 -socks s.example:1080/u/s1 -proxy p.example:3128/u/p1 h pw\n",
       "node 2:1/7 -socks s.example:1080/u/******** -proxy p.example:3128/u/******** h ********\n"},
      {"a quoted -proxy argument", "node 2:1/7 -proxy \"p.example/u/pass word\" h pw\n",
       "node 2:1/7 -proxy \"p.example/u/********\" h ********\n"},
      // words as binkd reads them: quotes and backslashes
      {"a quoted option", "node 2:1/1 \"-md\" host.example pw\n",
       "node 2:1/1 \"-md\" host.example ********\n"},
      {"a quoted dash sets no password", "node 2:1/1 host.example \"-\"\n",
       "node 2:1/1 host.example \"-\"\n"},
      {"a quoted password with a blank", "node 2:1/1 host.example \"pass word\" i\n",
       "node 2:1/1 host.example ******** i\n"},
      {"a quote inside the password", "node 2:1/1 host.example pass\"wo rd\" i\n",
       "node 2:1/1 host.example ******** i\n"},
      {"a backslash before a blank joins the words", "node 2:1/1 host.example pass\\ word i\n",
       "node 2:1/1 host.example ******** i\n"},
      {"a backslash before a blank in the hosts", "node 2:1/1 host\\ x pw\n",
       "node 2:1/1 host\\ x ********\n"},
      {"a backslash before a tab", "node 2:1/1 host\\\tx pw\n", "node 2:1/1 host\\\tx ********\n"},
      {"an escaped quote opens nothing", "node 2:1/1 host \\\"pw i\n",
       "node 2:1/1 host ******** i\n"},
      {"an escaped '#' is no remark", "node 2:1/1 host \\#pw\n", "node 2:1/1 host ********\n"},
      {"a quoted '#' is no remark", "node 2:1/1 host \"\"#pw\n", "node 2:1/1 host ********\n"},
      {"a '#' inside a word is no remark", "node 2:1/1 host p#w #c\n",
       "node 2:1/1 host ******** #c\n"},
      {"an escaped dash is an option", "node 2:1/1 host \\-md pw\n",
       "node 2:1/1 host \\-md ********\n"},
      {"a quoted keyword", "\"node\" 2:1/1 host pw\n", "\"node\" 2:1/1 host ********\n"},
      {"an escaped keyword", "no\\de 2:1/1 host pw\n", "no\\de 2:1/1 host ********\n"},
      {"a backslash before the line feed", "node 2:1/1 host pw\\\n", "node 2:1/1 host ********\n"},
      // blanks as binkd has them
      {"a carriage return parts words", "node 2:1/1 host\rpw\n", "node 2:1/1 host\r********\n"},
      {"a form feed does not", "node 2:1/1 host\fpw i\n", "node 2:1/1 host\fpw ********\n"},
      {"the text ends at a NUL", std::string("node 2:1/1 host pw\0 x\n", 23),
       std::string("node 2:1/1 host ********\0 x\n", 29)},
      {"a NUL before the password", std::string("node 2:1/1 host\0 pw\n", 21),
       std::string("node 2:1/1 host\0 pw\n", 21)},
      // defnode lines: no address
      {"defnode with hosts only", "defnode -nr *\n", "defnode -nr *\n"},
      {"defnode with a password", "defnode * secret\n", "defnode * ********\n"},
      {"defnode with options and a password", "defnode -nr -bw 5k * secret\n",
       "defnode -nr -bw 5k * ********\n"},
      {"mixed-case defnode", "Defnode -nr * pw\n", "Defnode -nr * ********\n"},
      // proxy and socks
      {"proxy with user and password", "proxy 192.0.2.3:3128/user/password\n",
       "proxy 192.0.2.3:3128/user/********\n"},
      {"proxy for NTLM: only the password part", "proxy 192.0.2.3:3128/user/password/myhost/DOM\n",
       "proxy 192.0.2.3:3128/user/********/myhost/DOM\n"},
      {"socks with user and password, then a remark",
       "socks 192.0.2.3:1080/user/password   # socks5\n",
       "socks 192.0.2.3:1080/user/********   # socks5\n"},
      {"socks with a user only", "socks 192.0.2.3:1080/user\n", "socks 192.0.2.3:1080/user\n"},
      {"proxy quoted with blanks", "proxy \"p.example:3128/us er/pass word\"\n",
       "proxy \"p.example:3128/us er/********\"\n"},
      {"an escaped slash is a slash", "proxy p.example:3128/user\\/pw\n",
       "proxy p.example:3128/user\\/********\n"},
      {"upper-case socks", "SOCKS s.example:1080/user/pw\n",
       "SOCKS s.example:1080/user/********\n"},
      {"an empty proxy password", "proxy p.example:3128/user//x\n",
       "proxy p.example:3128/user//x\n"},
      {"socks5 without authorization", "socks 192.0.2.3:1080/\n", "socks 192.0.2.3:1080/\n"},
      {"proxy without a slash", "proxy 192.0.2.3:3128\n", "proxy 192.0.2.3:3128\n"},
      // lines that hold no secret
      {"commented-out node line", "# node 2:5047/888 - password\n",
       "# node 2:5047/888 - password\n"},
      {"comment sign glued to the keyword", "#node 5047/888 - password\n",
       "#node 5047/888 - password\n"},
      {"commented-out proxy", "# proxy 192.0.2.3:3128/user/password\n",
       "# proxy 192.0.2.3:3128/user/password\n"},
      {"a remark where the password would stand", "node 2:5047/10 host.example # remark\n",
       "node 2:5047/10 host.example # remark\n"},
      {"a remark after the password", "node 2:5047/10 host.example pw # remark\n",
       "node 2:5047/10 host.example ******** # remark\n"},
      {"keyword that only begins with 'node'", "nodeinfo 115200,TCP,BINKP\n",
       "nodeinfo 115200,TCP,BINKP\n"},
      {"other keyword", "address 2:5047/999@fidonet secret\n",
       "address 2:5047/999@fidonet secret\n"},
      {"empty line", "\n", "\n"},
      {"nothing at all", "", ""},
      // A double quote that is never closed must not carry the masked word
      // past the end of the line: the listed line keeps its line feed, so
      // the next listed line does not run on after it.
      {"open quote in the password", "node 2:1/1 host \"pass word\n", "node 2:1/1 host ********\n"},
      {"open quote in a -pipe command", "node 2:1/1 -pipe \"ssh host\n",
       "node 2:1/1 -pipe \"ssh host\n"},
      {"open quote in a defnode password", "defnode * \"secret\n", "defnode * ********\n"},
      {"open quote in a proxy", "proxy \"p.example/user/secret\n",
       "proxy \"p.example/user/********\n"},
  };
  // The table is a function-local static, built on the first call, so the reference stays valid
  // after the return.
  return table;
}

// The whole line as the listing shows it.
std::string masked(const std::string& line) {
  // The ranges are byte positions in the very string that is being shown, so both calls must get
  // the same line. Where shown text and file bytes differ, the ranges first have to pass through
  // shown_secrets, as the last test does.
  return shown_part(line, 0, line.size(), secret_ranges(line));
}

// Failures do not stop the loop, so one run reports every row that differs.
TEST(SecretMask, Table) {
  for (const MaskCase& c : cases()) {
    // The trace lasts for one turn of the loop and adds the row's name to a failure; without it
    // only the two strings would tell which row it was.
    SCOPED_TRACE(c.what);
    // Both sides are std::string, so the comparison covers the full length, including what follows
    // a NUL.
    EXPECT_EQ(masked(c.line), c.expected);
  }
}

// A listing may show a line in pieces, and then a cut can fall inside a secret. The rows fix the
// rule: the piece that holds the start of the secret shows all eight stars, even if it has only
// part of the secret, and a piece that begins further inside shows none. Adjacent pieces put
// together therefore give the mask once, and neither reveals a letter.
TEST(SecretMask, PartsOfALineHideTheSecretWhereverTheyAreCut) {
  const std::string line = "node 2:5047/1 host.example secret\n";
  // The ranges are taken from the whole line once and used for each piece; a piece alone, such as
  // "ret\n", has no keyword by which a password could be recognised.
  const std::vector<SecretRange> secrets = secret_ranges(line);
  // This must be an ASSERT: the lines below read secrets[0], which does not exist if nothing was
  // found.
  ASSERT_EQ(secrets.size(), 1U);
  // A range is half-open, so end minus start is the length. Here it is 27 to 33, six bytes;
  // checking the word itself makes sure that the cuts computed from its start fall where the rows
  // mean them to.
  EXPECT_EQ(line.substr(secrets[0].start, secrets[0].end - secrets[0].start), "secret");
  // With the secret at 27, the cut at s + 3 is byte 30, between "sec" and "ret", and s + 6 is byte
  // 33, the line feed just past the secret.
  const std::size_t s = secrets[0].start;
  const struct {
    std::size_t begin;
    // One past the last byte of the piece. So the piece from 0 to s ends directly before the
    // secret and must show no stars, while one ending at s + 3 shows them in full.
    std::size_t end;
    const char* shown;
  } cases[] = {
      {0, line.size(), "node 2:5047/1 host.example ********\n"},
      {0, s, "node 2:5047/1 host.example "},
      {0, s + 3, "node 2:5047/1 host.example ********"},  // cut inside the secret
      {s + 3, line.size(), "\n"},                         // the rest of a secret stays hidden
      {s, s + 6, "********"},
      {0, 4, "node"},
  };
  for (const auto& c : cases) {
    // These rows have no name, so the message gives the bounds of the piece, for example "0-30"
    // for the cut inside the secret.
    EXPECT_EQ(shown_part(line, c.begin, c.end, secrets), c.shown) << c.begin << "-" << c.end;
  }
}

// binkd reads a line in parts of 1024 bytes and takes each part as a line
// of its own. A line longer than that is read whole, as it is meant, and
// in binkd's parts, as binkd takes it; a secret of either reading is
// masked.
TEST(SecretMask, ALineLongerThanBinkdsPartIsReadWholeAndInParts) {
  // One '#' and 1022 fillers make 1023 bytes. What is appended then has its first byte still in
  // the first part, so "node" is split into "n" and "ode" and neither reading finds a keyword.
  const std::string remark_1023 = "#" + std::string(1022, 'x');
  // Exactly 1024 bytes, so appended text starts the second part. Read whole, the line is one long
  // remark without a secret; only the reading in parts sees the keyword and its password.
  const std::string remark_1024 = remark_1023 + "x";
  // The opposite case: 18 bytes up to and including the opening quote, 1010 of command and 7 for
  // the closing quote and the host make 1035. The cut at 1024 falls inside the quoted command, so
  // the second part begins with leftover 'c' bytes and no keyword, and only the whole reading
  // finds the password.
  const std::string pipe = "node 2:1/1 -pipe \"" + std::string(1010, 'c') + "\" host ";
  // Guards the premise of that row: if the filler were shortened below the cut, the row would
  // still pass but no longer test a long line.
  ASSERT_GT(pipe.size(), 1024U);
  // The 13 is the length of "node 2:1/1 h ", so the password of 1011 bytes ends exactly at the
  // cut. With "NODE 2:1/2 h pw" after it, the whole reading takes the password on through "NODE",
  // to byte 1028, while the parts end it at 1024 and find "pw" as a second one. The two
  // overlapping ranges must give a single mask, which is why "NODE" is missing from the expected
  // text.
  const std::string to_1024 = "node 2:1/1 h " + std::string(1024 - 13, 'p');
  const struct {
    const char* what;
    // The row keeps its own copy of the text, since these lines are joined together from the
    // fillers above.
    std::string line;
    std::string expected;
  } cases[] = {
      {"a node line in binkd's second part", remark_1024 + "node 2:1/9 host secret\n",
       remark_1024 + "node 2:1/9 host ********\n"},
      {"one byte earlier, binkd's second part begins with \"ode\"",
       remark_1023 + "node 2:1/9 host secret\n", remark_1023 + "node 2:1/9 host secret\n"},
      {"a proxy line in binkd's second part", remark_1024 + "proxy p.example/u/pw\n",
       remark_1024 + "proxy p.example/u/********\n"},
      {"a password past binkd's part in a whole node line", pipe + "pw\n", pipe + "********\n"},
      {"a password across binkd's cut, a node line after it", to_1024 + "NODE 2:1/2 h pw\n",
       "node 2:1/1 h ******** 2:1/2 h ********\n"},
      {"a line of 1024 bytes and its line feed is one part", remark_1024 + "\n",
       remark_1024 + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // masked() is called just as for short lines: merging the two readings is left entirely to
    // secret_ranges, and shown_part gets one set of ranges.
    EXPECT_EQ(masked(c.line), c.expected);
  }
}

// The listing shows a line as the text rules read it: a carriage return
// dropped, the text cut at a NUL. The secrets are found in the bytes as
// binkd reads them and mapped onto the characters shown.
TEST(SecretMask, SecretsOfTheFileBytesAreMappedOntoTheCharactersShown) {
  // Each row gives the same line twice, as file bytes and as shown characters, with the table that
  // links them. The search has to run on the file bytes: in "hostpw", with the carriage return
  // gone, host and password are one word, and the password would be listed openly.
  const struct {
    const char* what;
    // The bytes as they stand in the file; positions from secret_ranges count in this string.
    std::string raw;
    // The same line without its carriage return, or ended before its NUL; positions given to
    // shown_part must count in this string.
    std::string shown;
    // For each shown character, the position of its byte in raw, in rising order. In the first row
    // 15 is left out, the dropped carriage return, so the password at raw bytes 16 and 17 becomes
    // shown characters 15 and 16.
    std::vector<std::size_t> places;
    // In the second row the raw range 13 to 18 covers both quotes and the carriage return; only
    // four of its five bytes are shown, and they give one mask. In the last row the shown text
    // stops at the NUL, and no stars may be added after it.
    std::string expected;
  } cases[] = {
      {"a dropped carriage return parts host and password",
       "node 2:1/1 host\rpw\n",
       "node 2:1/1 hostpw\n",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18},
       "node 2:1/1 host********\n"},
      {"a carriage return inside the password",
       "node 2:1/1 h \"p\rw\"\n",
       "node 2:1/1 h \"pw\"\n",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18},
       "node 2:1/1 h ********\n"},
      {"a secret of which nothing is shown",
       std::string("node 2:1/1 h\0 x pw\n", 19),
       "node 2:1/1 h",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       "node 2:1/1 h"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The positions are typed by hand, so their number is checked before use; a missing or surplus
    // one would shift the mapping. A mismatch ends the whole test, and later rows are not run.
    ASSERT_EQ(c.places.size(), c.shown.size());
    // The order matters: find the ranges in raw first, then translate them with the places.
    const std::vector<SecretRange> secrets = shown_secrets(secret_ranges(c.raw), c.places);
    // Only translated ranges may be used with the shown text. In the first row the raw range 16 to
    // 18 would leave the 'p' visible and swallow the line feed.
    EXPECT_EQ(shown_part(c.shown, 0, c.shown.size(), secrets), c.expected);
  }
}

}  // namespace
