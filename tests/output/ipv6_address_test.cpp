// The IPv6 address check: a table of texts worked out by hand from the
// text forms inet_pton(AF_INET6) reads, and on POSIX systems the system's
// own inet_pton on random texts made of the bytes that matter.
#include "output/ipv6_address.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#ifndef _WIN32
#include <arpa/inet.h>
#endif

namespace {

TEST(Ipv6Address, TextFormsAreTold) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"2001:db8:0:0:0:0:0:1", true},
      {"2001:DB8:0000:0000:0000:ff00:0042:8329", true},
      {"2001:db8::1", true},
      {"::1", true},
      {"::", true},
      {"1::", true},
      {"1:2:3:4:5:6:7::", true},
      {"::2:3:4:5:6:7:8", true},
      {"1::8", true},
      {"1:2:3:4:5:6::8", true},
      {"::ffff:192.0.2.1", true},
      {"::192.0.2.1", true},
      {"1:2:3:4:5:6:1.2.3.4", true},
      {"::0.0.0.0", true},
      {"::255.255.255.255", true},
      // Not IPv6 addresses.
      {"", false},
      {":", false},
      {":::", false},
      {"1:2:3:4:5:6:7", false},
      {"1:2:3:4:5:6:7:8:9", false},
      {"1:2:3:4:5:6:7:8::", false},
      {"::1:2:3:4:5:6:7:8", false},
      {"1::2::3", false},
      {"1:::2", false},
      {":1::2", false},
      {"1::2:", false},
      {"1:2:3:4:5:6:7:", false},
      {"12345::1", false},
      {"2001:db8::zz", false},
      {"2001:db8::1%eth0", false},
      {"[2001:db8::1]", false},
      {"2001:db8:: 1", false},
      {"1.2.3.4", false},
      {"1.2.3.4::", false},
      {"::1.2.3.4:1", false},
      {"::1.2.3", false},
      {"::1.2.3.4.5", false},
      {"::1.2.3.256", false},
      {"::01.2.3.4", false},
      {"::1.2.3.4a", false},
      {"::a.2.3.4", false},
      {"1:2:3:4:5:6:7:1.2.3.4", false},
      {"1:2:3:4:5:6::1.2.3.4", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_ipv6_address(c.text), c.valid) << c.text;
  }
}

TEST(Ipv6Address, BracketsHoldTheAddressAtTheStart) {
  EXPECT_EQ(bracketed_ipv6_address("[2001:db8::1]"), "[2001:db8::1]");
  EXPECT_EQ(bracketed_ipv6_address("[2001:db8::1]:24555"), "[2001:db8::1]");
  EXPECT_EQ(bracketed_ipv6_address("[::ffff:1.2.3.4]x"), "[::ffff:1.2.3.4]");
  for (const char* text : {"", "[", "[]", "[2001:db8::zz]", "[1.2.3.4]", "[2001:db8::1",
                           "2001:db8::1]", " [::1]", "[::1 ]", "[[::1]]"}) {
    EXPECT_EQ(bracketed_ipv6_address(text), "") << text;
  }
}

#ifndef _WIN32
// Random texts against the system's reading: runs of hexadecimal digits,
// of decimal numbers with dots and of colons, so that many are addresses
// and many miss by one piece, and now and then another byte.
TEST(Ipv6Address, AgreesWithTheSystemsReading) {
  const std::string hex = "0123456789abcdefABCDEF";
  std::mt19937 random(6);
  int valid = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string text;
    for (std::size_t piece = random() % 10; piece != 0; --piece) {
      const unsigned kind = random() % 16;
      if (kind < 8) {
        for (std::size_t n = 1 + random() % (kind == 0 ? 6 : 4); n != 0; --n) {
          text += hex[random() % hex.size()];
        }
      } else if (kind < 14) {
        text += kind == 8 ? "::" : ":";
      } else if (kind == 14) {
        for (int n = 0; n < 4; ++n) {
          text += (n == 0 ? "" : ".") + std::to_string(random() % (random() % 4 == 0 ? 300 : 256));
        }
      } else {
        text += "0. %g]"[random() % 6];
      }
    }
    unsigned char address[16];
    const bool system = inet_pton(AF_INET6, text.c_str(), address) == 1;
    ASSERT_EQ(is_ipv6_address(text), system) << text;
    valid += system ? 1 : 0;
  }
  EXPECT_GT(valid, 2000);
}
#endif

}  // namespace
