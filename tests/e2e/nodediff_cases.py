#!/usr/bin/env python3
"""Writes the weekly nodelists and nodediffs of the end-to-end cases
cases/nodediff_*: each list as distributed (CR LF lines, a closing 0x1A, a
header whose check value is the CRC-16/XMODEM of its body), each diff as
the edit script from one week's list to the next (line 1 the old list's,
then A, C and D commands; the new header is the first added line).

The lists a run is to make are written into the cases' expect/files as well:
they are made here from the week's lines, not by the program, so they show
whether applying a diff gives the next week's list byte for byte. After
run_case.py --update, `git diff` must show none of them changed.

usage: nodediff_cases.py        (rewrites the fixtures in place)
"""

import datetime
import difflib
import os

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "cases")


def crc16_xmodem(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return crc


def header(year, day, crc):
    date = datetime.date(year, 1, 1) + datetime.timedelta(days=day - 1)
    return (f";A FidoNet Nodelist for {date:%A}, {date:%B} {date.day}, {year} -- "
            f"Day number {day:03d} : {crc:05d}")


def week_lines(network, week):
    """The body of a week's list: the same net, a little changed each week."""
    hosts = {20: "bbs.host.example", 21: "other.example", 22: "third.example"}
    if week >= 1:
        hosts[21] = "moved.example"      # a host changes
        hosts[23] = "new.example"        # a node joins
    if week >= 2:
        del hosts[22]                    # a node leaves
        hosts[24] = "fourth.example"     # another joins
    lines = [
        f";S {network} nodelist, week {week}",
        ";S",
        "Zone,2,Europe,Somewhere,Zone_Coord,-Unpublished-,300,CM",
        "Host,2448,Net_2448,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example",
    ]
    for node in sorted(hosts):
        lines.append(f",{node},BBS_{node},Town,Sysop_{node},-Unpublished-,300,CM,IBN:{hosts[node]}")
    lines.append(",30,Dialup_Only,Town,Old_Timer,49-30-123,9600,CM,V34")
    return lines


def nodelist(network, week, year, day):
    """The list's lines, header included, and the file's bytes."""
    body = week_lines(network, week)
    body_bytes = "".join(line + "\r\n" for line in body).encode()
    lines = [header(year, day, crc16_xmodem(body_bytes))] + body
    return lines, ("".join(line + "\r\n" for line in lines) + "\x1a").encode()


def nodediff(old, new):
    """The diff that makes the list `new` from `old` (both lists of lines)."""
    commands = [old[0]]

    def counted(letter, count):
        while count > 0:
            commands.append(f"{letter}{min(count, 32767)}")
            count -= min(count, 32767)

    matcher = difflib.SequenceMatcher(None, old, new, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if tag == "equal":
            counted("C", i2 - i1)
            continue
        counted("D", i2 - i1)
        if j2 > j1:
            commands.append(f"A{j2 - j1}")
            commands.extend(new[j1:j2])
    return "".join(line + "\r\n" for line in commands).encode()


def write(case, relative, data):
    path = os.path.join(CASES, case, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def weeks(network, year_days):
    """The lists of consecutive weeks, (lines, bytes) each, for (year, day)."""
    return [nodelist(network, week, year, day) for week, (year, day) in enumerate(year_days)]


def main():
    fido = weeks("FidoNet", [(2025, 124), (2025, 129), (2025, 136)])
    (l124, b124), (l129, b129), (l136, b136) = fido

    # One diff, applied: the new list beside the old one, and converted.
    for case in ("nodediff_one_diff", "nodediff_read_only_directory", "nodediff_off"):
        write(case, "in/fido/NODELIST.124", b124)
        write(case, "in/fido/NODEDIFF.129", nodediff(l124, l129))
    write("nodediff_one_diff", "expect/files/fido/NODELIST.129", b129)
    # Last year's list of day 129, read-only: Windows refuses to replace it,
    # where it does not keep a directory from being written.
    write("nodediff_read_only_directory", "in/fido/NODELIST.129",
          nodelist("FidoNet", 0, 2024, 129)[1])

    # Two weeks missed: both diffs in order; an older diff, for a list no
    # longer there, applies to none.
    case = "nodediff_two_weeks"
    earlier, _ = nodelist("FidoNet", 0, 2025, 108)
    write(case, "in/fido/NODELIST.124", b124)
    write(case, "in/fido/NODEDIFF.115", nodediff(earlier, l124))
    write(case, "in/fido/NODEDIFF.129", nodediff(l124, l129))
    write(case, "in/fido/NODEDIFF.136", nodediff(l129, l136) + b"\x1a")
    write(case, "expect/files/fido/NODELIST.129", b129)
    write(case, "expect/files/fido/NODELIST.136", b136)

    # Nodemill --check follows the same chain without writing: both lists
    # are made in memory only.
    case = "check_nodediff_chain"
    write(case, "in/fido/NODELIST.124", b124)
    write(case, "in/fido/NODEDIFF.115", nodediff(earlier, l124))
    write(case, "in/fido/NODEDIFF.129", nodediff(l124, l129))
    write(case, "in/fido/NODEDIFF.136", nodediff(l129, l136) + b"\x1a")

    # Across the new year: day 362 to day 3, beside last year's list of day 3.
    case = "nodediff_new_year"
    (l362, b362), (l003, b003) = weeks("FidoNet", [(2025, 362), (2026, 3)])
    write(case, "in/fido/NODELIST.362", b362)
    write(case, "in/fido/NODELIST.003", nodelist("FidoNet", 0, 2025, 3)[1])
    write(case, "in/fido/NODEDIFF.003", nodediff(l362, l003))
    write(case, "expect/files/fido/NODELIST.003", b003)

    # Cut short in transfer, inside its first A: the list of day 124 is
    # converted.
    case = "nodediff_does_not_fit"
    diff = nodediff(l124, l129)
    write(case, "in/fido/NODELIST.124", b124)
    write(case, "in/fido/NODEDIFF.129", diff[:diff.index(b";S FidoNet nodelist, week 1")])
    # The same, as --check finds it: named as the run would name it.
    case = "check_nodediff_misfit"
    write(case, "in/fido/NODELIST.124", b124)
    write(case, "in/fido/NODEDIFF.129", diff[:diff.index(b";S FidoNet nodelist, week 1")])

    # A gap in the chain (the diff of day 129 missing) and a diff that
    # arrived empty, both later than the list: each is said, the list of
    # day 124 is converted, exit status 5.
    case = "nodediff_fits_no_list"
    write(case, "in/fido/NODELIST.124", b124)
    write(case, "in/fido/NODEDIFF.136", nodediff(l129, l136))
    write(case, "in/fido/NODEDIFF.143", b"")
    # The gap as --check finds it: the later diff named as the run names it.
    case = "check_nodediff_fits_no_list"
    write(case, "in/fido/NODELIST.124", b124)
    write(case, "in/fido/NODEDIFF.136", nodediff(l129, l136))

    # An othernet names its lists and diffs after itself; FidoNet's diff
    # beside them is not its own.
    case = "nodediff_othernet"
    (f124, g124), (f129, g129) = weeks("fsxNet", [(2025, 124), (2025, 129)])
    write(case, "in/fsx/FSXNET.124", g124)
    write(case, "in/fsx/FSXDIFF.129", nodediff(f124, f129))
    write(case, "in/fsx/NODEDIFF.129", nodediff(l124, l129))
    write(case, "expect/files/fsx/FSXNET.129", g129)

    # The othernet's word is the one its lists' names contain: no list is
    # a diff, not even its own.
    write("nodediff_word_of_the_lists", "in/fsx/FSXNET.124", g124)


if __name__ == "__main__":
    main()
