// The text of an IPv6 address, as the nodelist's Internet flags carry it
// in square brackets ("IBN:[2001:db8::1]:24555"). The check is the
// program's own, as the Windows build may import no resolver library.
#pragma once

#include <string_view>

// Is `text` an IPv6 address as inet_pton(AF_INET6) reads it (the text
// forms of RFC 4291)? Eight groups of 1 to 4 hexadecimal digits (either
// letter case) joined by colons; or fewer than eight with "::" once in
// their place, standing for at least one group of zeros ("::" alone is
// all zeros); the last two groups may be a dotted IPv4 address instead,
// four decimal numbers up to 255 without leading zeros. No zone index
// ("%eth0"), no brackets, no white space.
bool is_ipv6_address(std::string_view text);

// The bracketed IPv6 address at the start of `text` ("[2001:db8::1]",
// brackets included), or an empty view when `text` begins with anything
// else: no '[', no ']' after it, or no IPv6 address between them.
std::string_view bracketed_ipv6_address(std::string_view text);
