#!/usr/bin/env python3
"""Writes a nodelist of any number of lines made from a real one.

usage: repeat_nodelist.py [--hosts-only] SOURCE LINES OUTPUT

The lines of SOURCE (up to its first byte 0x1A) are repeated, comment lines
and line ends included, until LINES lines are written; the last repetition
is cut where the count is reached, and the byte 0x1A closes the file. Each
repetition gets numbers of its own, so that no address occurs twice:

- a Zone line's number z becomes z + r * Z, where r counts the repetitions
  from 0 and Z is the highest zone number of SOURCE;
- a Region or Host line's number n (a net) is moved on by about r * N,
  where N is the highest net number of SOURCE, and wrapped into 1 to 32767,
  the range of FidoNet net numbers (or up to N, where that is higher), so
  that the numbers keep their usual width. Where a net so moved would meet
  the number of its own zone, which is also the net of the nodes listed
  right under the Zone line, the repetition's move goes on by one more
  until no net does.

Within a repetition the numbers are mapped one to one, and the zones of two
repetitions differ, so no address occurs twice (but for nodes listed before
any Zone line). Everything else of each line, the number's neighbours
included, stays as it is; repetition 0 is SOURCE itself. The output depends
on SOURCE and LINES only.

With --hosts-only, only the Host lines are renumbered, as above: the Zone
and Region lines keep their numbers in every repetition. So the Zone and
Region entries and the nodes listed right under them repeat their
addresses in every repetition, and, as the moved nets wrap within the
zones that stay, so do the nodes of a Host line whose net another
repetition's Host line had: a list that repeats addresses, whose lines are
many and whose distinct addresses few.

When SOURCE's first line is a nodelist header with a check value (";A ...
: 22374"), the output's first line carries the check value of the output
instead: the CRC-16/XMODEM of every byte after that line's line end up to
the closing 0x1A, each line feed not after a carriage return counted as
carriage return and line feed. So Nodemill checks the list as it checks a
real one. A first line without a value stays without one.
"""

import binascii
import re
import sys

# The keyword as the whole first field and a decimal number as the whole
# second one.
NUMBERED = re.compile(rb"^(zone|region|host),([0-9]+)(?=[,\r\n]|$)", re.IGNORECASE)
HIGHEST_NET = 32767
# A header: ";A", and at the end a colon, blanks, and 1 to 5 digits, then
# blanks or tabs before the line end.
HEADER = re.compile(rb"^(;A.*:[ ]*)([0-9]{1,5})([ \t]*\r?\n?)$", re.DOTALL)


def main():
    args = sys.argv[1:]
    hosts_only = args[:1] == ["--hosts-only"]
    if hosts_only:
        args = args[1:]
    if len(args) != 3:
        sys.stderr.write("usage: repeat_nodelist.py [--hosts-only] SOURCE LINES OUTPUT\n")
        return 2
    source, count, output = args[0], int(args[1]), args[2]
    with open(source, "rb") as f:
        lines = source_lines(f.read())
    if not lines:
        sys.stderr.write("repeat_nodelist.py: %s holds no line\n" % source)
        return 1
    data = with_check_value(repeated(lines, count, hosts_only))
    with open(output, "wb") as out:
        out.write(data)
    return 0


def source_lines(data):
    """The lines of a nodelist up to its end-of-file byte, each with its
    line end; a last line without one gets the list's usual line end."""
    data = data.split(b"\x1a", 1)[0]
    lines = data.splitlines(keepends=True)
    if lines and not lines[-1].endswith(b"\n"):
        lines[-1] += b"\r\n" if lines[0].endswith(b"\r\n") else b"\n"
    return lines


def with_check_value(data):
    """The list with its header's check value made right, when its first
    line is a header with a value up to 65535."""
    end = data.find(b"\n") + 1 or len(data)
    header = HEADER.match(data[:end])
    if not header or int(header.group(2)) > 0xFFFF:
        return data
    body = data[end:].split(b"\x1a", 1)[0]
    value = binascii.crc_hqx(re.sub(rb"(?<!\r)\n", b"\r\n", body), 0)
    return header.group(1) + b"%05d" % value + header.group(3) + data[end:]


def repeated(lines, count, hosts_only=False):
    """`count` lines of repetitions of `lines`, renumbered, and the 0x1A."""
    numbered = {}  # line index -> (keyword as written, kind, number, rest)
    zone_nets = []  # (zone number, net number) of each Region or Host line
    highest = {"zone": 0, "net": 0}
    zone = None
    for i, line in enumerate(lines):
        match = NUMBERED.match(line)
        if not match:
            continue
        kind = "zone" if match.group(1).lower() == b"zone" else "net"
        number = int(match.group(2))
        if not hosts_only or match.group(1).lower() == b"host":
            numbered[i] = (match.group(1), kind, number, line[match.end():])
        highest[kind] = max(highest[kind], number)
        if kind == "zone":
            zone = number
        elif zone is not None:
            zone_nets.append((zone, number))
    net_range = max(HIGHEST_NET, highest["net"])

    def moved_net(number, shift):
        if number == 0 or shift == 0:
            return number
        return (number - 1 + shift) % net_range + 1

    def moved_zone(number, repetition):
        return number if hosts_only else number + repetition * highest["zone"]

    def net_shift(repetition):
        if repetition == 0:
            return 0
        shift = repetition * highest["net"]
        while any(
            moved_net(net, shift) == moved_zone(zone, repetition) for zone, net in zone_nets
        ):
            shift += 1
        return shift

    out = []
    written = 0
    repetition = 0
    while written < count:
        shift = net_shift(repetition)
        for i, line in enumerate(lines):
            if written == count:
                break
            if i in numbered:
                keyword, kind, number, rest = numbered[i]
                if kind == "zone":
                    number = moved_zone(number, repetition)
                else:
                    number = moved_net(number, shift)
                line = b"%s,%d%s" % (keyword, number, rest)
            out.append(line)
            written += 1
        repetition += 1
    return b"".join(out) + b"\x1a"


if __name__ == "__main__":
    sys.exit(main())
