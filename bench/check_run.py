#!/usr/bin/env python3
"""Checks that a benchmarked Nodemill run did all of its work.

usage: check_run.py NODELIST STDOUT STDERR NODE_FILE ROUTE_FILE

The run is expected to have read NODELIST with the flags ibn and ina and
written both the node-line file and the routing file. It passes when
- nothing went to standard error and standard output holds exactly the
  messages of a complete run, ending in the statistic;
- the statistic's entry counts are those of the nodelist, counted here
  independently (not done for a list with lines over 254 characters, which
  the program reads in pieces);
- both files hold one line per valid entry of the statistic, at least one.

So a run that stops early, writes nothing or loses lines cannot pass as a
fast one. Prints what is wrong and exits with status 1 when it fails.
"""

import re
import sys

LONGEST_PIECE = 254


def nodelist_counts(path):
    """(entries, flagged entries) of the nodelist, or None when it has a
    line longer than a piece."""
    with open(path, "rb") as f:
        data = f.read().split(b"\x1a", 1)[0]
    entries = flagged = 0
    for line in data.split(b"\n"):
        if line == b"" and data.endswith(b"\n"):
            continue  # after the last line end
        line = line.replace(b"\r", b"")
        if len(line) >= LONGEST_PIECE:
            return None
        if b";" in line or b"%" in line:
            continue
        entries += 1
        lowered = line.lower()
        if b",ibn" in lowered or b",ina" in lowered:
            flagged += 1
    return entries, flagged


def file_lines(path, start, end):
    """The number of lines of the file, each of which must begin with
    `start` and end with `end` (its line feed included); None when one does
    not, or when the file does not end with a line feed."""
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    if lines[-1] != b"":
        return None
    lines = [line + b"\n" for line in lines[:-1]]
    if not all(line.startswith(start) and line.endswith(end) for line in lines):
        return None
    return len(lines)


def main():
    nodelist, stdout_path, stderr_path, node_file, route_file = sys.argv[1:6]
    problems = []
    with open(stderr_path, "rb") as f:
        if f.read():
            problems.append("the run wrote to standard error")
    with open(stdout_path, "rb") as f:
        stdout = f.read().decode("latin-1")
    expected = re.compile(
        r"Bearbeite [^\n]+\n"
        r"erstelle Datei: %s\n"
        r"erstelle Datei: %s\n"
        r"(\d+) - Eintraege gesamt \n"
        r"(\d+) - Eintraege mit Flag\(s\)\n"
        r"(\d+) - valide Eintraege mit Flag\(s\)\n"
        r"(-?\d+) - ungueltige Eintraege mit Flag\(s\)\Z" % (re.escape(node_file), re.escape(route_file))
    )
    match = expected.match(stdout)
    if not match:
        problems.append("standard output is not that of a complete run:\n" + stdout)
    else:
        total, flagged, valid, invalid = (int(n) for n in match.groups())
        if valid <= 0 or flagged - valid != invalid:
            problems.append("statistic does not add up: %s" % (match.groups(),))
        counts = nodelist_counts(nodelist)
        if counts is not None and counts != (total, flagged):
            problems.append(
                "the nodelist has %d entries, %d flagged; the run counted %d and %d"
                % (counts + (total, flagged))
            )
        for name, path, start, end in (
            ("node-line file", node_file, b"node ", b"\n"),
            ("routing file", route_file, b"", b".* \n"),
        ):
            lines = file_lines(path, start, end)
            if lines != valid:
                problems.append(
                    "%s: %s lines, the statistic says %d valid entries"
                    % (name, "malformed" if lines is None else lines, valid)
                )
    for problem in problems:
        sys.stderr.write("check_run: %s\n" % problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
