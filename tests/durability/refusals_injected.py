#!/usr/bin/env python3
"""Makes the system refuse one call of the real program at a time, by
strace's fault injection, and checks what the run then says and leaves.

Each call that replaces an output file, refused with an error: the run says
which file it could not write, then "Grund: " and the system's own text for
that error, exits with status 2, keeps the earlier files and leaves no
temporary file. A permission change that the file system cannot hold
(fchmod refused with ENOSYS, EPERM or EOPNOTSUPP, which is ENOTSUP on Linux, as on FAT or
some network shares) is no failure: the files are written as usual.

Both files are written whole and flushed before either is renamed: a file
whose flush fails keeps the other out of its place too, and a rename that
fails (the node-line file's comes first) keeps the routing file out. Each
flush is refused on its own too (strace's when=N, in the order the run
makes them: the node-line file's, the routing file's, then the folder's
after the renames): a failed flush of the folder is a write failure of the
file renamed into it, which stands in its place then.

usage: refusals_injected.py --program PATH

Needs strace (Debian package strace). Exits 77 (skipped) where strace is
missing, except with CI=true, where that fails; and where strace cannot
trace at all (no ptrace permission, as in some containers).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from strace_probe import untraced_environment, usable_strace  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from nodelist_header import with_check_value  # noqa: E402


NODELIST = (
    "Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\r\n"
    ",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\n"
    "\x1a"
)
CONFIG = ("nodelist ./nodelist\nnodescan IBN INA\ndomainname @fidonet\n"
          "binkdout ./nodes.inc\nitrackroutingfile ./routes.txt\ndefault_zone 2\n")
EARLIER = {"nodes.inc": b"node 2:999/1@fidonet earlier.example - # earlier\n",
           "routes.txt": b"2:999/1.0 2:999/1.* \n"}
NEW = {"nodes.inc": b"node 2:999/0@fidonet gate.host.example - # ann_smith\n"
                    b"node 2:999/123@fidonet bbs.host.example - # jane_doe\n",
       "routes.txt": b"2:999/0.0 2:999/0.* \n2:999/123.0 2:999/123.* \n"}

KEPT_OUT = ("FEHLER: ./{name} wird nicht ersetzt\nGrund: ./{other} konnte nicht geschrieben "
            "werden, und beide Dateien kommen aus einem Lauf\n")

# The call (with the number of the one refused, from 1; None: every one),
# the error it is refused with, the reason then shown (None: the run is
# complete all the same), the files said not written, in order, and the
# file kept out of its place because of them.
BOTH = ["nodes.inc", "routes.txt"]
CASES = [
    ("fchmod", None, "EPERM", None, [], None),
    ("fchmod", None, "ENOSYS", None, [], None),
    ("fchmod", None, "EOPNOTSUPP", None, [], None),
    ("fchmod", None, "EIO", "Input/output error", BOTH, None),
    ("fsync", None, "EIO", "Input/output error", BOTH, None),
    ("fsync", None, "ENOSPC", "No space left on device", BOTH, None),
    ("fsync", 1, "EIO", "Input/output error", ["nodes.inc"], "routes.txt"),
    ("fsync", 2, "EIO", "Input/output error", ["routes.txt"], "nodes.inc"),
    ("fsync", 3, "EIO", "Input/output error", ["nodes.inc"], None),
    ("fsync", 4, "EIO", "Input/output error", ["routes.txt"], None),
    ("rename", None, "EXDEV", "Invalid cross-device link", ["nodes.inc"], "routes.txt"),
    ("rename", None, "EACCES", "Permission denied", ["nodes.inc"], "routes.txt"),
    ("rename", 2, "EACCES", "Permission denied", ["routes.txt"], None),
    ("flock", None, "ENOLCK", "No locks available", BOTH, None),
]


def run_case(strace, program, env, call, number, error, reason, not_written, kept_out):
    what = f"{call} refused with {error}" + (f" at call {number}" if number else "")
    when = f":when={number}" if number else ""
    work = tempfile.mkdtemp(prefix="nodemill-refusal-")
    try:
        with open(os.path.join(work, "nodelist.045"), "w", newline="") as f:
            f.write(with_check_value(NODELIST))
        with open(os.path.join(work, "nodemill.cfg"), "w") as f:
            f.write(CONFIG)
        for name, data in EARLIER.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        command = [strace, "-qq", "-f", "-o", os.devnull, "-e", f"trace={call}",
                   "-e", f"inject={call}:error={error}{when}", program, "nodemill.cfg"]
        result = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=120)
        failures = []
        left = sorted(n for n in os.listdir(work) if n.startswith(".nodemill-"))
        # Past the renames the new files stand, whatever the flush gave.
        renamed = reason is None or (call == "fsync" and number in (3, 4)) or \
            (call == "rename" and number == 2)
        if left:
            failures.append(f"left {left}")
        files = {name: open(os.path.join(work, name), "rb").read() for name in EARLIER}
        if reason is None:
            if result.returncode != 0 or result.stderr != b"" or files != NEW:
                failures.append(f"exit {result.returncode}, stderr {result.stderr!r}, files {files}")
        else:
            expected = b"".join(
                b"FEHLER: Fehler beim Schreiben von ./" + name.encode() + b"\nGrund: " +
                reason.encode() + b"\n" for name in not_written)
            if kept_out is not None:
                other = next(n for n in BOTH if n != kept_out)
                expected += KEPT_OUT.format(name=kept_out, other=other).encode()
            if call == "rename" and number == 2:
                wanted = {"nodes.inc": NEW["nodes.inc"], "routes.txt": EARLIER["routes.txt"]}
            else:
                wanted = NEW if renamed else EARLIER
            if result.returncode != 2 or result.stderr != expected or files != wanted:
                failures.append(f"exit {result.returncode}, stderr {result.stderr!r}, files {files}")
        for failure in failures:
            print(f"{what}: FAILED: {failure}")
        if not failures:
            print(f"{what}: ok")
        return not failures
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    opts = parser.parse_args()
    program = os.path.abspath(opts.program)

    strace = usable_strace()
    if isinstance(strace, int):
        return strace
    env = untraced_environment()

    results = [run_case(strace, program, env, *case) for case in CASES]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main())
