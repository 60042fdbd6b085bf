#!/usr/bin/env python3
"""Where the include line of Nodemill's node lines goes in binkd's configuration.

binkd lets a later `node` line for an address redefine the hosts that an
earlier one gave it, and keeps a password the later line leaves as "-". So
the operator's own line for a node that the nodelist also lists must come
after the include line to win. This test runs Nodemill (binkp host mode) on a
nodelist whose node 2:999/1 publishes two binkp hosts, and lets `binkd -d`
read two configurations that both hold the operator's line
`node 2:999/1@fidonet own.example:24600 Own_Password`:

  recommended  the include line before the operator's own node lines, which
               stand in a file of their own included after it, as in
               Debian's binkd.cfg with its /etc/binkd/binkd.inc: binkd must
               keep the operator's host and password.
  appended     the include line appended at the end, after the operator's
               lines: binkd then keeps the generated hosts (with the
               operator's password), so the order really matters.

Exit status 77 (skipped) when binkd is not installed, except with CI=true in
the environment, where a missing binkd fails the test.

  binkd_include_order.py --program build/Nodemill [--keep]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from binkd_reads_node_lines import DOMAIN, require_binkd, run_nodemill, write  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from nodelist_header import with_check_value  # noqa: E402

NODELIST = (
    ";A node that publishes two binkp hosts\n"
    "Host,999,Net_999,City,Host_Sysop,-Unpublished-,300,CM\n"
    ",1,Listed_BBS,Town,Listed_Sysop,-Unpublished-,300,CM,INA:listed.example,IBN,IBN:24555\n"
)
ADDRESS = f"2:999/1@{DOMAIN}"
GENERATED = f"node {ADDRESS} listed.example;listed.example:24555 - # Listed_Sysop\n"
OWN_LINE = f"node {ADDRESS} own.example:24600 Own_Password\n"


def binkd_node(binkd, config, address):
    """The words `binkd -d` shows for `address` in its node table (hosts,
    passwords, ...), or None; also binkd's complaint when it rejects the
    configuration."""
    result = subprocess.run([binkd, "-d", config], stdin=subprocess.DEVNULL, capture_output=True,
                            text=True, errors="replace", timeout=60)
    if result.returncode != 0 or result.stderr.strip():
        return None, f"binkd rejected {config} (exit status {result.returncode}):\n{result.stderr}"
    in_table = False
    for line in result.stdout.splitlines():
        if not line[:1].isspace():
            in_table = line.split()[:1] == ["node"]
            continue
        words = line.split()
        if in_table and words and words[0] == address:
            return words[1:], None
    return None, f"binkd does not list {address}:\n{result.stdout}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the working directory")
    opts = parser.parse_args()

    binkd = require_binkd()

    work = tempfile.mkdtemp(prefix="nm-binkd-order-")
    try:
        nodelist = os.path.join(work, "NODELIST.213")
        write(nodelist, with_check_value(NODELIST))
        node_lines = run_nodemill(os.path.abspath(opts.program), nodelist,
                                  os.path.join(work, "run"), ["binkdhosts fts1038"])
        if node_lines != GENERATED:
            print(f"the node-line file is {node_lines!r}, expected {GENERATED!r}")
            return 1
        nodes = os.path.join(work, "run", "nodes.inc")
        own = os.path.join(work, "own-nodes.inc")
        write(own, OWN_LINE)
        for folder in ("outbound", "inbound", "temp-inbound"):
            os.makedirs(os.path.join(work, folder))
        head = (f"domain {DOMAIN} {work}/outbound 2\n"
                f"address 2:9999/9999.1@{DOMAIN}\n"
                'sysname "Nodemill test"\n'
                'sysop "Nodemill test"\n'
                'location "Nowhere"\n'
                "nodeinfo 115200,TCP,BINKP\n"
                f"inbound {work}/inbound\n"
                f"temp-inbound {work}/temp-inbound\n")
        orders = (
            ("recommended", f"include {nodes}\ninclude {own}\n",
             ["own.example:24600", "Own_Password"]),
            ("appended", f"include {own}\ninclude {nodes}\n",
             ["listed.example;listed.example:24555", "Own_Password"]),
        )
        failed = False
        for name, includes, wanted in orders:
            config = os.path.join(work, f"binkd-{name}.cfg")
            write(config, head + includes)
            words, problem = binkd_node(binkd, config, ADDRESS)
            if problem:
                print(f"{name}: {problem}")
                failed = True
            elif words[:2] != wanted:
                print(f"{name}: binkd keeps {words[:2]} for {ADDRESS}, expected {wanted}")
                failed = True
            else:
                print(f"{name}: binkd keeps {' '.join(words[:2])} for {ADDRESS}")
        if failed:
            opts.keep = True
            return 1
        return 0
    finally:
        if opts.keep:
            print(f"working directory kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
