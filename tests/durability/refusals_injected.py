#!/usr/bin/env python3
"""Makes the system refuse one call of the real program at a time, by
strace's fault injection, and checks what the run then says and leaves.

Each call that replaces an output file, refused with an error: the run says
which file it could not write, then "Grund: " and the system's own text for
that error, exits with status 2, keeps the earlier files and leaves no
temporary file. A permission change that the file system cannot hold
(fchmod refused with ENOSYS, EPERM or EOPNOTSUPP, which is ENOTSUP on Linux, as on FAT or
some network shares) is no failure: the files are written as usual.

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

# The call, the error it is refused with, and the reason then shown; None:
# the run is complete all the same.
CASES = [
    ("fchmod", "EPERM", None),
    ("fchmod", "ENOSYS", None),
    ("fchmod", "EOPNOTSUPP", None),
    ("fchmod", "EIO", "Input/output error"),
    ("fsync", "EIO", "Input/output error"),
    ("fsync", "ENOSPC", "No space left on device"),
    ("rename", "EXDEV", "Invalid cross-device link"),
    ("rename", "EACCES", "Permission denied"),
    ("flock", "ENOLCK", "No locks available"),
]


def run_case(strace, program, env, call, error, reason):
    what = f"{call} refused with {error}"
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
                   "-e", f"inject={call}:error={error}", program, "nodemill.cfg"]
        result = subprocess.run(command, cwd=work, env=env, capture_output=True, timeout=120)
        failures = []
        left = sorted(n for n in os.listdir(work) if n.startswith(".nodemill-"))
        if left:
            failures.append(f"left {left}")
        files = {name: open(os.path.join(work, name), "rb").read() for name in EARLIER}
        if reason is None:
            if result.returncode != 0 or result.stderr != b"" or files != NEW:
                failures.append(f"exit {result.returncode}, stderr {result.stderr!r}, files {files}")
        else:
            expected = b"".join(
                b"FEHLER: Fehler beim Schreiben von ./" + name.encode() + b"\nGrund: " +
                reason.encode() + b"\n" for name in EARLIER)
            if result.returncode != 2 or result.stderr != expected or files != EARLIER:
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
