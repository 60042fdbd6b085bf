#!/usr/bin/env python3
"""Writes a made-up FidoNet nodelist of any number of lines.

usage: gen_nodelist.py LINES OUTPUT [--seed N] [--day N]

The list looks like a real one: a header of ;A and ;S comment lines, then
zones, regions, hosts (nets) and hubs with their ordinary nodes, Pvt, Hold
and Down entries, with a comment block now and then. About a third of the
entries carry IBN or INA flags, with or without a host name and a port, in
varied letter case; the others carry modem and other Internet flags only.
Lines end in CR LF and the file ends with the byte 0x1A. The header, the
first line, ends in the list's check value, the CRC-16/XMODEM of every byte
after the header's line end up to the 0x1A, as a distributed nodelist's
does, so that Nodemill checks it as it checks a real one.

The output depends on LINES, the seed and the day number only: the same
arguments always give the same bytes, on any machine and Python 3 version
(only random.Random(seed).random() is used, whose sequence for an integer
seed is kept stable).
"""

import argparse
import binascii
import sys

SYLLABLES = (
    "ka ro mi ta ne so lu ber gen sta dor fel wi han mar tin vik lo sen ri "
    "al pha be ta gam mo ny x ze on ar ko dra gon fi do net star ry pol ex "
    "mo rin ast ul ste fan jo ha nes ker mit zar ion lak sko tor mund hei"
).split()
FIRST_NAMES = (
    "Bjorn Ward Michiel Ulrich Holger Christer Mathias Mats Peter Erik Hakan "
    "Jonas Fredrik Ulf Bror Daniel Lars Thommy Gerry Torbjorn Tommi Kim Benny "
    "Elmo Gert Anna Maria Janis Nick Paul Ruth Sean Wilfred Jan Tim Vince "
    "Alexey Sergey Andrea Stas Rene Hans Kees Jasper Ole"
).split()
LAST_NAMES = (
    "Felten Dossche van_der_Vlist Schroeter Granholm Jonson Hermansson Wallin "
    "Laur Oberg Medin Eckerman Jacobsson Carle Hellman Andersson Wigrell "
    "Westling Mohn Koivula Heino Pedersen Jensen Andersen Smith Meyer Novak "
    "Kowalski Rossi Ivanov Petrov Lindqvist de_Vries Bakker Muller Schmidt "
    "Fischer Weber Wagner Becker Hoffmann Koch Richter"
).split()
PLACES = (
    "Stockholm Goteborg Bergen Turku Helsinki Berlin Hamburg Munich Vienna "
    "Zurich Brussels Amsterdam Rotterdam Oslo Copenhagen Riga Tallinn Vilnius "
    "Warsaw Prague Milan Florence Rome Madrid Lisbon Moscow Kiev Minsk Sofia "
    "London Leeds Dublin Paris Lyon Austin Ottawa Sydney Perth Tokyo Mariehamn "
    "Upplands_Vasby Sodertalje Nacka Ylojarvi Pori Haninge Saeve Ostersund"
).split()
COUNTRIES = (
    "Sweden Norway Finland Denmark Germany Austria Switzerland Belgium "
    "Netherlands Latvia Estonia Italy Spain Russia Ukraine Bulgaria UK France"
).split()
SUFFIXES = ("BBS", "Box", "Point", "Online", "Gate", "Net", "Hub", "Mailer", "Node", "Club")
TLDS = ("de", "net", "org", "com", "fi", "se", "nl", "ru", "it", "be", "dk", "no", "at", "ch")
DYNAMIC_DOMAINS = ("dyndns.org", "no-ip.org", "dy.fi", "homeip.net", "dtdns.net", "servebbs.com")
HOST_PREFIXES = ("bbs", "fido", "binkp", "node", "mail", "f1", "gate")
MODEM_FLAGS = ("XA", "XX", "XW", "MO", "V34", "V32B", "V42B", "VFC", "H16", "X75", "ZYX", "V90C", "V32T")
INTERNET_FLAGS = ("ICM", "IFC", "IFT", "ITN", "ITN:60177", "IMI", "ITX", "IUC", "IVM", "PING", "INO4", "IEM")
USER_FLAGS = ("U,ENC", "U,NEC", "U,REC", "U,ENC,RPK", "U,ZEC", "U,SDS")
# An 8-bit byte now and then, as in names typed on an old code page.
ODD_BYTES = ("\x94", "\x84", "\x81", "\xe4", "\xf6", "\xfc")


def main():
    parser = argparse.ArgumentParser(description="Writes a made-up FidoNet nodelist.")
    parser.add_argument("lines", type=int, help="number of lines to write")
    parser.add_argument("output", help="file to write")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator (default 1)")
    parser.add_argument("--day", type=int, default=122, help="day number in the header (default 122)")
    args = parser.parse_args()
    if args.lines < 0:
        parser.error("the number of lines must not be negative")
    data = generate(args.lines, args.seed, args.day)
    with open(args.output, "wb") as out:
        out.write(data)
    return 0


def generate(count, seed, day):
    """The nodelist of `count` lines as bytes."""
    import random

    rnd = random.Random(seed).random
    lines = []
    for line in entries(rnd, day):
        if len(lines) == count:
            break
        lines.append(line)
    if not lines:
        return b"\x1a"
    body = "".join(line + "\r\n" for line in lines[1:]).encode("latin-1")
    header = lines[0] % check_value(body)
    return header.encode("latin-1") + b"\r\n" + body + b"\x1a"


def check_value(body):
    """The CRC-16/XMODEM of a body whose lines end in CR LF (binascii's
    crc_hqx is that CRC, from the initial value 0)."""
    return binascii.crc_hqx(body, 0)


def entries(rnd, day):
    """Every line of the list, endless; the caller stops where it wants."""

    def below(n):
        return int(rnd() * n)

    def pick(seq):
        return seq[int(rnd() * len(seq))]

    def chance(p):
        return rnd() < p

    def word(parts=2):
        return "".join(pick(SYLLABLES) for _ in range(parts)).capitalize()

    def host_name():
        r = rnd()
        if r < 0.35:
            return "%s%d.%s" % (word(2).lower(), below(100), pick(DYNAMIC_DOMAINS))
        if r < 0.40:
            return "%d.%d.%d.%d" % (below(223) + 1, below(256), below(256), below(254) + 1)
        if r < 0.70:
            return "%s.%s.%s" % (pick(HOST_PREFIXES), word(2).lower(), pick(TLDS))
        name = "%s.%s" % (word(3).lower(), pick(TLDS))
        # Host names are case-insensitive and some sysops write them so.
        return name.upper() if chance(0.05) else name

    def flag_case(flag):
        r = rnd()
        if r < 0.80:
            return flag
        return flag.lower() if r < 0.90 else flag.capitalize()

    def internet_flags():
        """IBN/INA flags of a node that is reachable by binkp."""
        host = host_name()
        port = "%d" % pick((24554, 24555, 24556, 2030, 60179))
        ibn = flag_case("IBN")
        ina = flag_case("INA")
        r = rnd()
        if r < 0.35:
            return ["%s:%s" % (ina, host), ibn]
        if r < 0.50:
            return [ibn, "%s:%s" % (ina, host)]
        if r < 0.65:
            return ["%s:%s" % (ibn, host)]
        if r < 0.72:
            return ["%s:%s:%s" % (ibn, host, port)]
        if r < 0.80:
            return ["%s:%s:%s" % (ina, host, port), ibn]
        if r < 0.87:
            return ["%s:%s" % (ina, host), "%s:%s" % (ibn, port)]
        if r < 0.93:
            return [ibn]  # the host is the system name, or nowhere
        return ["%s:%s" % (ina, host)]

    def flag_field(ip_node):
        flags = []
        if chance(0.7):
            flags.append("CM")
        for _ in range(below(5)):
            flag = pick(MODEM_FLAGS)
            if flag not in flags:
                flags.append(flag)
        if ip_node:
            for _ in range(below(3)):
                flag = pick(INTERNET_FLAGS)
                if flag == "IEM" and chance(0.5):
                    flag = "IEM:%s@%s.%s" % (word(1).lower(), word(2).lower(), pick(TLDS))
                if flag not in flags:
                    flags.append(flag)
            flags.extend(internet_flags())
            if chance(0.3):
                flags.append(pick(("PING", "IFT", "ITN", "IFC")))
        if chance(0.15):
            flags.append(pick(USER_FLAGS))
        return ",".join(flags) if flags else "XA"

    def person():
        name = "%s_%s" % (pick(FIRST_NAMES), pick(LAST_NAMES))
        if chance(0.005):
            cut = below(len(name) - 1) + 1
            name = name[:cut] + pick(ODD_BYTES) + name[cut + 1:]
        return name

    def phone(ip_node):
        if ip_node and chance(0.8):
            return "-Unpublished-"
        return "%d-%d-%d" % (below(98) + 1, below(900) + 10, below(9000000) + 1000000)

    def entry(keyword, number, ip_share=0.33, place=None):
        ip_node = chance(ip_share)
        r = rnd()
        if ip_node and r < 0.08:
            system = host_name()  # a system named after its host
        elif ip_node and r < 0.10:
            system = "%s_%s" % (host_name(), pick(SUFFIXES))
        else:
            system = "%s_%s" % (word(pick((1, 2, 2, 3))), pick(SUFFIXES))
        baud = pick((300, 9600, 9600, 33600)) if not ip_node else pick((300, 300, 9600))
        return "%s,%d,%s,%s,%s,%s,%d,%s" % (
            keyword, number, system, place or pick(PLACES), person(), phone(ip_node), baud,
            flag_field(ip_node))

    # The header, as a nodelist's compiler writes it; the caller puts in the
    # check value for %05d. (The number drawn for it before the list had
    # one is still drawn, so that the rest of the list stays as it was.)
    below(65536)
    yield ";A FidoNet Nodelist for Friday, May 2, 2014 -- Day number %d : %%05d" % day
    yield ";A"
    yield ";A  Generated for benchmarking; every name, number and host in it is made up."
    yield ";A"
    for _ in range(20):
        yield ";A  " + " ".join(word(below(3) + 1).lower() for _ in range(below(8) + 3))
    yield ";A"
    for _ in range(12):
        yield ";S" + ("  " + word(3) if chance(0.5) else "")

    zone = 0
    while True:
        zone += 1
        yield ";S"
        yield ";S  Zone %d" % zone
        yield ";S"
        yield entry("Zone", zone, ip_share=0.8, place=pick(COUNTRIES))
        for n in range(1, below(6) + 2):
            yield entry("", n, ip_share=0.5)
        for region_index in range(below(30) + 10):
            region = zone * 10 + region_index
            if chance(0.3):
                yield ";"
                yield ";  Region %d - %s" % (region, pick(COUNTRIES))
                yield ";"
            yield entry("Region", region, ip_share=0.6, place=pick(COUNTRIES))
            for n in range(1, below(3) + 1):
                yield entry("", n * 100 + below(99), ip_share=0.4)
            for host_index in range(below(12) + 2):
                net = region * 10 + host_index
                if chance(0.1):
                    yield ";S  Net %d: %s" % (net, word(2))
                yield entry("Host", net, ip_share=0.5)
                node = 0
                for _ in range(below(5)):
                    node += below(20) + 1
                    yield entry("Hub", node, ip_share=0.5)
                    for _ in range(below(25) + 2):
                        node += below(4) + 1
                        r = rnd()
                        if r < 0.09:
                            yield entry("Pvt", node)
                        elif r < 0.13:
                            yield entry("Hold", node)
                        elif r < 0.17:
                            yield entry("Down", node)
                        else:
                            yield entry("", node)


if __name__ == "__main__":
    sys.exit(main())
