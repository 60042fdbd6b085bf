#!/usr/bin/env python3
"""binkd, the mailer that includes Nodemill's node-line file, must accept it.

Runs Nodemill on a copy of a nodelist in a temporary directory, includes the
node-line file it writes into a minimal binkd configuration and lets binkd
parse it: `binkd -d CONFIG` prints the configuration it understood and exits.
Passes when binkd reports no error and lists every address of the node-line
file with the host of that address's last line (a later node line for the
same address replaces the earlier one in binkd). A node line may carry
binkd's option -6 before its hosts (the binkp host mode's INO4), which
binkd's listing does not show.

Exit status 77 (skipped) when binkd is not installed, except with CI=true in
the environment, where a missing binkd fails the test.

  binkd_reads_node_lines.py --program build/Nodemill --nodelist PATH
                            [--config-line LINE]... [--keep]

--config-line adds a line to Nodemill's configuration (such as
"binkdhosts fts5001" or "binkdstar on").

The nodelist's file name must contain "nodelist" (any letter case) and end
in its day number, as distributed, for example NODELIST.213.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
DOMAIN = "fidonet"

NODE_LINE = re.compile(r"node (\S+) (?:-6 )?(\S+) - # [^\n]*\n")


def find_binkd():
    found = shutil.which("binkd")
    if found:
        return found
    for candidate in ("/usr/sbin/binkd", "/usr/local/sbin/binkd"):
        if os.access(candidate, os.X_OK):
            return candidate
    return None


def require_binkd():
    """binkd's path; without binkd the test ends: skipped, or failed in CI."""
    found = find_binkd()
    if found is None:
        if os.environ.get("CI") == "true":
            print("binkd is not installed, and CI needs this test to run")
            sys.exit(1)
        print("binkd is not installed: skipped")
        sys.exit(SKIP)
    return found


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def run_nodemill(program, nodelist, work, config_lines=()):
    """Runs Nodemill in `work`, its configuration with `config_lines` added,
    and returns the node-line file's text."""
    os.makedirs(os.path.join(work, "nl"))
    copy = os.path.join(work, "nl", os.path.basename(nodelist))
    shutil.copyfile(nodelist, copy)
    os.utime(copy)  # written now: the locator searches the current year first
    base = os.path.basename(nodelist).rsplit(".", 1)[0]
    write(os.path.join(work, "nodemill.cfg"),
          f"nodelist ./nl/{base}\n"
          "nodescan ibn ina\n"
          f"domainname @{DOMAIN}\n"
          "binkdout ./nodes.inc\n"
          "default_zone 2\n" + "".join(line + "\n" for line in config_lines))
    result = subprocess.run([program, "nodemill.cfg"], cwd=work, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, errors="replace", timeout=300)
    print(result.stdout)
    if result.returncode != 0 or result.stderr:
        print(f"Nodemill failed with exit status {result.returncode}: {result.stderr}")
        return None
    with open(os.path.join(work, "nodes.inc"), encoding="latin-1") as f:
        return f.read()


def expected_hosts(node_lines):
    """address -> host of its last node line; None when a line is malformed."""
    hosts = {}
    for number, line in enumerate(node_lines.splitlines(keepends=True), 1):
        match = NODE_LINE.fullmatch(line)
        if not match:
            print(f"node-line file, line {number} is malformed: {line!r}")
            return None
        hosts[match.group(1)] = match.group(2)
    return hosts


def binkd_hosts(dump):
    """The node table of `binkd -d`: address -> host (the first word after it)."""
    hosts = {}
    in_table = False
    for line in dump.splitlines():
        if not line[:1].isspace():
            in_table = line.split()[:1] == ["node"]
            continue
        words = line.split()
        if in_table and len(words) >= 2:
            hosts[words[0]] = words[1]
    return hosts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--nodelist", required=True)
    parser.add_argument("--config-line", action="append", default=[])
    parser.add_argument("--keep", action="store_true", help="keep the working directory")
    opts = parser.parse_args()

    binkd = require_binkd()

    work = tempfile.mkdtemp(prefix="nm-binkd-")
    try:
        node_lines = run_nodemill(os.path.abspath(opts.program), os.path.abspath(opts.nodelist),
                                  work, opts.config_line)
        if node_lines is None:
            return 1
        wanted = expected_hosts(node_lines)
        if wanted is None:
            return 1
        if not wanted:
            print("the node-line file is empty: nothing for binkd to read")
            return 1

        for folder in ("outbound", "inbound", "temp-inbound"):
            os.makedirs(os.path.join(work, folder))
        config = os.path.join(work, "binkd.cfg")
        write(config,
              f"domain {DOMAIN} {work}/outbound 2\n"
              f"address 2:9999/9999.1@{DOMAIN}\n"
              'sysname "Nodemill test"\n'
              'sysop "Nodemill test"\n'
              'location "Nowhere"\n'
              "nodeinfo 115200,TCP,BINKP\n"
              f"inbound {work}/inbound\n"
              f"temp-inbound {work}/temp-inbound\n"
              f"include {work}/nodes.inc\n")
        result = subprocess.run([binkd, "-d", config], cwd=work, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, errors="replace", timeout=300)
        if result.returncode != 0 or result.stderr.strip():
            print(f"binkd rejected the configuration (exit status {result.returncode}):")
            print(result.stderr)
            opts.keep = True
            return 1

        listed = binkd_hosts(result.stdout)
        problems = []
        for address, host in wanted.items():
            if address not in listed:
                problems.append(f"{address}: not listed by binkd")
            elif listed[address] != host:
                problems.append(f"{address}: binkd lists host {listed[address]}, expected {host}")
        for address in listed:
            if address not in wanted:
                problems.append(f"{address}: listed by binkd but not written")
        if problems:
            print(f"binkd's node table differs in {len(problems)} places:")
            print("\n".join(problems[:50]))
            opts.keep = True
            return 1
        count = len(node_lines.splitlines())
        print(f"binkd accepted {count} node lines for {len(wanted)} addresses")
        return 0
    finally:
        if opts.keep:
            print(f"working directory kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
