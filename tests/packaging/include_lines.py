#!/usr/bin/env python3
"""Every include line that the project shows an operator is one binkd reads.

binkd reads a backslash in its configuration as an escape (`\\b`, `\\n`):
`include c:\\binkd\\nodemill-nodes.inc` makes it refuse its whole
configuration. This test collects the include lines of the shipped
configurations' comments, of README.md, the manual page and the Windows
README.txt, and lets `binkd -d` read each in a configuration of its own, with
a node line in a file at the path binkd makes of it (an absolute path taken
relative to a temporary folder, so nothing outside it is touched). binkd
must accept the configuration and list that node.

Exit status 77 (skipped) when binkd is not installed, except with CI=true.

  include_lines.py --source-dir DIR
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "binkd"))
from binkd_reads_node_lines import require_binkd  # noqa: E402

# File, and how an include line stands in it.
SHOWN_IN = (
    ("examples/system/nodemill.cfg", "comment"),
    ("examples/system/fsxnet.cfg", "comment"),
    ("examples/windows/nodemill.cfg", "comment"),
    ("examples/windows/README.txt", "text"),
    ("README.md", "text"),
    ("doc/Nodemill.1", "manual"),
)
# An include line as the operator copies it: the keyword and one path.
INCLUDE = re.compile(r"^[;\s]*(?:\.B\s+)?include\s+(\S+)\s*$")
# Inline, as README.md shows it in running text: `include PATH`.
INLINE = re.compile(r"`include (\S+)`")
ADDRESS = "2:999/1@fidonet"


def include_paths(text, kind):
    """The paths of the include lines in text."""
    if kind == "manual":
        # The manual page's escapes: \- a dash, \e a backslash.
        text = text.replace("\\-", "-").replace("\\e", "\\")
    lines = text.splitlines()
    if kind == "comment":
        lines = [line for line in lines if line.lstrip().startswith(";")]
    paths = [m.group(1) for m in map(INCLUDE.match, lines) if m]
    if kind == "text":
        paths += INLINE.findall(text)
    return paths


def binkd_path(path):
    """The file name binkd makes of a path in its configuration, or the
    reason it reads the path otherwise: a backslash escapes the next
    character, so only doubled backslashes stand for one."""
    name = ""
    i = 0
    while i < len(path):
        if path[i] == "\\":
            if path[i + 1:i + 2] != "\\":
                return None, "binkd reads %r in it as an escape" % path[i:i + 2]
            name += "\\"
            i += 2
            continue
        name += path[i]
        i += 1
    return name, None


def check(binkd, path, work):
    """None when binkd -d reads the include line of path, else why not."""
    name, reason = binkd_path(path)
    if reason:
        return reason
    for folder in ("outbound", "inbound", "temp-inbound"):
        os.makedirs(os.path.join(work, folder))
    # binkd opens a relative path from its working folder, work.
    target = os.path.join(work, name.lstrip("/"))
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "w") as handle:
        handle.write("node %s listed.example - # Listed_Sysop\n" % ADDRESS)
    relative = path.lstrip("/")
    config = os.path.join(work, "binkd.cfg")
    with open(config, "w") as handle:
        handle.write("domain fidonet %s/outbound 2\n"
                     "address 2:9999/9999.1@fidonet\n"
                     'sysname "Nodemill test"\nsysop "Nodemill test"\nlocation "Nowhere"\n'
                     "nodeinfo 115200,TCP,BINKP\n"
                     "inbound %s/inbound\ntemp-inbound %s/temp-inbound\n"
                     "include %s\n" % (work, work, work, relative))
    result = subprocess.run([binkd, "-d", config], cwd=work, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, errors="replace", timeout=60)
    if result.returncode != 0 or result.stderr.strip():
        return "binkd -d exited with %d:\n%s" % (result.returncode, result.stderr)
    if not re.search(r"^\s+%s\s+listed\.example\s" % re.escape(ADDRESS), result.stdout,
                     re.MULTILINE):
        return "binkd -d does not list the included node:\n" + result.stdout
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    args = parser.parse_args()
    binkd = require_binkd()
    failures = []
    checked = 0
    for rel, kind in SHOWN_IN:
        with open(os.path.join(args.source_dir, rel), encoding="utf-8") as handle:
            paths = include_paths(handle.read(), kind)
        if kind == "comment" and not paths:
            failures.append("%s shows no include line in its comments" % rel)
        for path in dict.fromkeys(paths):
            with tempfile.TemporaryDirectory(prefix="nodemill-include-") as work:
                reason = check(binkd, path, work)
            checked += 1
            print("%s: include %s: %s" % (rel, path, reason or "read by binkd -d"))
            if reason:
                failures.append("%s: include %s: %s" % (rel, path, reason))
    if failures:
        print("FAIL:\n" + "\n".join(failures))
        return 1
    print("ok: %d include lines read by binkd -d" % checked)
    return 0


if __name__ == "__main__":
    sys.exit(main())
