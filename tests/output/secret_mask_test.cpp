// Masking the secrets of binkd configuration lines before they are listed.
// The lines follow binkd's own syntax:
//   node [address] [options] [hosts|-] [inpwd[,pktpwd[,outpwd]]|-] [flavour [obox [ibox]]]
//   defnode [options] [hosts|-] [password|-] ...
//   proxy|socks host[:port][/user[/password[/...]]]
// Only the password word (or part) changes; everything else, spacing and
// line feed included, must come out byte for byte as it went in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/secret_mask.h"

namespace {

struct MaskCase {
  const char* what;
  std::string line;
  std::string expected;
};

const std::vector<MaskCase>& cases() {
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
  return table;
}

// The whole line as the listing shows it.
std::string masked(const std::string& line) {
  return shown_part(line, 0, line.size(), secret_ranges(line));
}

TEST(SecretMask, Table) {
  for (const MaskCase& c : cases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(masked(c.line), c.expected);
  }
}

TEST(SecretMask, PartsOfALineHideTheSecretWhereverTheyAreCut) {
  const std::string line = "node 2:5047/1 host.example secret\n";
  const std::vector<SecretRange> secrets = secret_ranges(line);
  ASSERT_EQ(secrets.size(), 1U);
  EXPECT_EQ(line.substr(secrets[0].start, secrets[0].end - secrets[0].start), "secret");
  const std::size_t s = secrets[0].start;
  const struct {
    std::size_t begin;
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
    EXPECT_EQ(shown_part(line, c.begin, c.end, secrets), c.shown) << c.begin << "-" << c.end;
  }
}

}  // namespace
