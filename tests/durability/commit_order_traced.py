#!/usr/bin/env python3
"""Checks, by tracing the real program's system calls, that every output
file reaches the disk before it takes the earlier file's place.

For each output file of a run the trace must show, on its temporary file:
every write, then fsync, then close, then the rename over the target, then
fsync of the directory that holds the target. A run that leaves out any of
these steps, or swaps two, fails. Four runs: the usual mode and the binkp
host mode, each with node-line file and routing file, listing mode, which
writes the routing file alone, and the usual mode on a nodelist whose
node lines pass 4 MiB: on Linux the writeback of such a file is started
while it is written (sync_file_range), all of it before the file's fsync,
so that the fsync waits for the tail alone. Where a run writes both files,
both are flushed and closed before the first rename, so that a failure of
either keeps both earlier files (refusals_injected.py fails each flush).

usage: commit_order_traced.py --program PATH

Needs strace (Debian package strace). Exits 77 (skipped) where strace is
missing, except with CI=true, where that fails; and where strace cannot
trace at all (no ptrace permission, as in some containers).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from strace_probe import untraced_environment, usable_strace  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from nodelist_header import with_check_value  # noqa: E402


WRITES = ("write", "pwrite64", "writev", "pwritev")
SYSCALLS = ",".join(WRITES) + ",fsync,fdatasync,close,rename,renameat,renameat2,sync_file_range"

NODELIST = (
    "Zone,2,Europe,Somewhere,Zone_Coord,-Unpublished-,300,CM\r\n"
    "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\r\n"
    ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\n"
    ",124,bbs.other.example,Town,Joe_Bloggs,-Unpublished-,300,CM,IBN\r\n"
    "\x1a"
)

# "PID name(args) = result"; an fd argument as strace -y shows it:
# 3</path/of/file>.
CALL = re.compile(r"^(?:\d+\s+)?(\w+)\((.*)\)\s+=\s+(-?\d+)")
FD_PATH = re.compile(r"^\d+<(.*?)>")
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def calls_of(trace_path):
    """The successful calls of the trace, in order: (name, args text)."""
    calls = []
    with open(trace_path, encoding="latin-1") as f:
        for line in f:
            m = CALL.match(line)
            if m and int(m.group(3)) >= 0:
                calls.append((m.group(1), m.group(2)))
    return calls


def fd_path(args):
    m = FD_PATH.match(args)
    return m.group(1) if m else None


def large_nodelist(entries):
    """A nodelist of `entries` flagged nodes, each giving a node line of
    about 60 bytes."""
    lines = ["Zone,2,Europe,Somewhere,Zone_Coord,-Unpublished-,300,CM\r\n",
             "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM\r\n"]
    for k in range(1, entries + 1):
        lines.append(",%d,BBS_%d,Town,Sysop_%d,-Unpublished-,300,CM,IBN:bbs%d.host.example\r\n"
                     % (k, k, k, k))
    return "".join(lines) + "\x1a"


def check_file(calls, target, problems, writeback=False):
    """The steps of the file that replaced `target`, in their order; with
    `writeback`, also its writeback started before its fsync."""
    renames = [
        (k, QUOTED.findall(args))
        for k, (name, args) in enumerate(calls)
        if name.startswith("rename") and len(QUOTED.findall(args)) >= 2
        and QUOTED.findall(args)[-1] == target
    ]
    if len(renames) != 1:
        problems.append("%s: %d renames over it, not one" % (target, len(renames)))
        return
    rename_at, paths = renames[0]
    temporary = paths[-2]
    directory = os.path.dirname(target)

    def places(names, path):
        return [k for k, (name, args) in enumerate(calls) if name in names and fd_path(args) == path]

    writes = places(WRITES, temporary)
    flushes = places(("fsync", "fdatasync"), temporary)
    closes = places(("close",), temporary)
    directory_flushes = places(("fsync", "fdatasync"), directory)
    label = os.path.basename(target)
    if not writes:
        problems.append("%s: nothing written into %s" % (label, temporary))
        return
    last_write = writes[-1]
    flush = next((k for k in flushes if k > last_write), None)
    if flush is None:
        problems.append("%s: no fsync of the temporary file after its last write" % label)
        return
    close = next((k for k in closes if k > flush), None)
    if close is None:
        problems.append("%s: the temporary file is not closed after its fsync" % label)
        return
    if closes[0] < flush:
        problems.append("%s: the temporary file is closed before its fsync" % label)
    if not close < rename_at:
        problems.append("%s: renamed before the temporary file is closed" % label)
    if not any(k > rename_at for k in directory_flushes):
        problems.append("%s: no fsync of %s after the rename" % (label, directory))
    if writeback and sys.platform.startswith("linux"):
        started = places(("sync_file_range",), temporary)
        if not started:
            problems.append("%s: no writeback started while it was written" % label)
        elif started[-1] > flush:
            problems.append("%s: writeback started after its fsync" % label)


def run_traced(strace, program, work, config_lines, targets, env, writeback=False):
    with open(os.path.join(work, "nodemill.cfg"), "w") as f:
        f.write("\n".join(config_lines) + "\n")
    trace = os.path.join(work, "trace.txt")
    result = subprocess.run(
        [strace, "-f", "-y", "-qq", "-o", trace, "-e", "trace=" + SYSCALLS,
         program, os.path.join(work, "nodemill.cfg")],
        cwd=work, stdin=subprocess.DEVNULL, capture_output=True, env=env, timeout=120)
    problems = []
    if result.returncode != 0:
        problems.append("exit status %d: %s" % (result.returncode,
                                                 (result.stdout + result.stderr).decode("latin-1")))
        return problems
    calls = calls_of(trace)
    for target in targets:
        check_file(calls, target, problems, writeback)
    if len(targets) > 1:
        check_both_before_renames(calls, targets, problems)
    return problems


def check_both_before_renames(calls, targets, problems):
    """Every target's temporary file flushed and closed before any rename."""
    renames = [(k, QUOTED.findall(args)) for k, (name, args) in enumerate(calls)
               if name.startswith("rename") and len(QUOTED.findall(args)) >= 2
               and QUOTED.findall(args)[-1] in targets]
    if len(renames) != len(targets):
        return  # check_file has said so
    first_rename = min(k for k, _ in renames)
    for _, paths in renames:
        temporary = paths[-2]
        closes = [k for k, (name, args) in enumerate(calls)
                  if name == "close" and fd_path(args) == temporary]
        if not closes or closes[0] > first_rename:
            problems.append("%s: not flushed and closed before the first rename"
                            % os.path.basename(paths[-1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    opts = parser.parse_args()
    program = os.path.abspath(opts.program)

    strace = usable_strace()
    if isinstance(strace, int):
        return strace
    env = untraced_environment()

    # Configured paths are read lowercased and end at the first blank.
    work = os.path.realpath(tempfile.mkdtemp(prefix="nodemill-trace-", dir="/tmp"))
    failures = 0
    try:
        with open(os.path.join(work, "nodelist.045"), "w", newline="") as f:
            f.write(with_check_value(NODELIST))
        with open(os.path.join(work, "binkd.cfg"), "w") as f:
            f.write("domain fidonet /var/spool/ftn/outbound 2\n")
        # Each file in a folder of its own, so that the flush of one
        # folder cannot stand in for the other's.
        nodes = os.path.join(work, "binkd", "nodes.inc")
        routes = os.path.join(work, "itrack", "routes.txt")
        for path in (nodes, routes):
            os.mkdir(os.path.dirname(path))
            with open(path, "w") as f:
                f.write("earlier\n")
        common = [
            "nodelist " + os.path.join(work, "nodelist"),
            "nodescan ibn ina",
            "domainname @fidonet",
            "default_zone 2",
            "binkdout " + nodes,
            "itrackroutingfile " + routes,
        ]
        large_folder = os.path.join(work, "large")
        os.mkdir(large_folder)
        with open(os.path.join(large_folder, "nodelist.045"), "w", newline="") as f:
            f.write(with_check_value(large_nodelist(100000)))
        large = [
            "nodelist " + os.path.join(large_folder, "nodelist"),
            "nodescan ibn ina",
            "domainname @fidonet",
            "binkdout " + nodes,
        ]
        runs = [
            ("usual mode", common, [nodes, routes], False),
            ("binkp host mode", common + ["binkdhosts fts1038"], [nodes, routes], False),
            ("listing mode", common + ["binkdconf " + os.path.join(work, "binkd.cfg")], [routes],
             False),
            ("usual mode, node lines past 4 MiB", large, [nodes], True),
        ]
        for label, config, targets, writeback in runs:
            problems = run_traced(strace, program, work, config, targets, env, writeback)
            if problems:
                failures += 1
                print("%s: FAILED" % label)
                for problem in problems:
                    print("  " + problem)
            else:
                print("%s: %sfsync, close, rename, directory fsync in order for %s%s" % (
                    label, "writeback started, " if writeback else "",
                    ", ".join(os.path.basename(t) for t in targets),
                    ", both closed before the first rename" if len(targets) > 1 else ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
