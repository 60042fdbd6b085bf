#!/usr/bin/env python3
"""Runs one end-to-end case of Nodemill and compares every result byte for byte.

A case is a folder:

  args            the program's arguments, one per line (no file: no arguments)
  in/             files copied into a fresh temporary working directory
  mtime           optional lines "PATH YEARS_AGO": the file's last write is set
                  to mid-June of the current year minus YEARS_AGO, local time
  setup.sh        optional shell script run in the working directory before the
                  program (folders, links, large files, permissions)
  check.sh        optional shell script run in the working directory after the
                  program; a non-zero exit fails the case (what the file
                  snapshot does not show, such as permission bits)
  limits          optional lines "fsize BYTES": the program runs with that file
                  size limit and SIGXFSZ at its default, which ends a process
                  that writes past the limit unless the program ignores it
                  itself; "fsize BYTES sigxfsz-ignored": the same, started with
                  SIGXFSZ ignored, as a shell that traps it starts it; either
                  way a write past the limit must fail and be reported;
                  "seconds N": the case fails when the program has not ended
                  after N seconds (default 120), as for input that could hang it;
                  "permissions enforced": file permissions hold for the program
                  even when the tests run as root (it runs without the
                  capabilities that override them, through setpriv), so that
                  a read-only directory is read-only to it
  platforms       optional list of the platforms the case runs on (posix, windows)
  exact           optional list of files (paths as under expect/files) that are
                  written byte for byte on every platform, as a nodelist that
                  carries its own line ends: their line feeds stay as they are
  expect/exit     the exit status
  expect/stdout   standard output (absent: must be empty)
  expect/stderr   standard error (absent: must be empty)
  expect/files/   every file the run writes or changes, as it must be afterwards;
                  any other file must be left exactly as it was
  expect/removed  optional list of the files the run removes (a dead run's
                  temporary files); any other file must stay
  expect-windows/ optional: used instead of expect/ for a Windows build, where
                  the systems differ (a directory cannot be opened as a file there)

Expected texts are written with line feeds; for a Windows build (--platform
windows) every line feed of stdout, stderr and expect/files (but those named
in the exact file) is expected as carriage return and line feed.

A year that a case's output names, relative to the mtime file's years, is
written ${YEAR} (the current year) or ${YEAR-N} / ${YEAR+N}; --update writes
the years near the current one so in the stderr of a case with an mtime file.

--update writes what the program did into expect/ (review it before committing).
"""

import argparse
import datetime
import difflib
import os
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def snapshot(root):
    """Every file below root: relative path -> bytes (links: target text)."""
    files = {}
    for directory, dirs, names in os.walk(root):
        for name in names + [d for d in dirs if os.path.islink(os.path.join(directory, d))]:
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, root)
            if os.path.islink(path):
                files[rel] = b"link -> " + os.readlink(path).encode()
                if os.path.isfile(path):
                    files[rel + " (target)"] = read_bytes(path)
            elif os.path.isfile(path):
                files[rel] = read_bytes(path)
    return files


YEAR_TOKEN = re.compile(rb"\$\{YEAR(?:([+-])([0-9]+))?\}")


def with_years(data):
    """The expected bytes with each ${YEAR...} token as the year it names."""
    year = datetime.date.today().year

    def year_of(match):
        offset = int(match.group(2) or 0) * (-1 if match.group(1) == b"-" else 1)
        return b"%d" % (year + offset)
    return YEAR_TOKEN.sub(year_of, data)


def as_year_tokens(data):
    """The reverse, for --update: every year from ten before the current one
    to the next one, standing alone, becomes its token."""
    year = datetime.date.today().year

    def token(match):
        offset = int(match.group(0)) - year
        if not -10 <= offset <= 1:
            return match.group(0)
        return b"${YEAR}" if offset == 0 else b"${YEAR%+d}" % offset
    return re.sub(rb"(?<![0-9])[0-9]{4}(?![0-9])", token, data)


def set_year(path, years_ago):
    year = datetime.date.today().year - years_ago
    stamp = time.mktime((year, 6, 15, 12, 0, 0, 0, 0, -1))
    os.utime(path, (stamp, stamp), follow_symlinks=False)


def show(label, expected, actual):
    lines = difflib.unified_diff(
        [repr(l) for l in expected.splitlines(keepends=True)],
        [repr(l) for l in actual.splitlines(keepends=True)],
        "expected " + label, "actual " + label, lineterm="")
    print("\n".join(lines))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--case", required=True)
    parser.add_argument("--prefix", default="", help="command prefix, such as wine")
    parser.add_argument("--platform", choices=["posix", "windows"], default="posix")
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--keep", action="store_true", help="keep the working directory")
    opts = parser.parse_args()

    case = os.path.abspath(opts.case)
    name = os.path.basename(case)
    platforms_file = os.path.join(case, "platforms")
    if os.path.exists(platforms_file):
        if opts.platform not in open(platforms_file).read().split():
            print(f"{name}: not a case for {opts.platform}")
            return SKIP

    line_end = b"\r\n" if opts.platform == "windows" else b"\n"

    def expected_text(data):
        return with_years(data).replace(b"\n", line_end)

    work = tempfile.mkdtemp(prefix="nodemill-e2e-")
    try:
        if os.path.isdir(os.path.join(case, "in")):
            shutil.copytree(os.path.join(case, "in"), work, dirs_exist_ok=True, symlinks=True)
        if os.path.exists(os.path.join(case, "setup.sh")):
            subprocess.run(["bash", os.path.join(case, "setup.sh")], cwd=work, check=True)
        if os.path.exists(os.path.join(case, "mtime")):
            for line in open(os.path.join(case, "mtime")):
                if line.strip():
                    path, years = line.rsplit(None, 1)
                    set_year(os.path.join(work, path), int(years))
        before = snapshot(work)

        args = []
        if os.path.exists(os.path.join(case, "args")):
            args = [l.rstrip("\n") for l in open(os.path.join(case, "args"))]
        command = shlex.split(opts.prefix) + [os.path.abspath(opts.program)] + args

        fsize = None
        ignore_sigxfsz = False
        seconds = 120
        if os.path.exists(os.path.join(case, "limits")):
            for line in open(os.path.join(case, "limits")):
                if not line.strip():
                    continue
                key, value, *rest = line.split()
                assert key in ("fsize", "seconds", "permissions"), key
                if key == "fsize":
                    fsize = int(value)
                    assert rest in ([], ["sigxfsz-ignored"]), rest
                    ignore_sigxfsz = rest == ["sigxfsz-ignored"]
                elif key == "permissions":
                    assert value == "enforced", value
                    if os.geteuid() == 0:
                        overriding = "-dac_override,-dac_read_search"
                        command = ["setpriv", "--inh-caps=" + overriding,
                                   "--bounding-set=" + overriding, "--"] + command
                else:
                    seconds = int(value)

        # Python ignores SIGXFSZ itself; the child gets it back at its
        # default (subprocess's restore_signals) before this runs.
        def limit():
            if fsize is not None:
                if ignore_sigxfsz:
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))

        try:
            result = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL,
                                    capture_output=True, preexec_fn=limit, timeout=seconds)
        except subprocess.TimeoutExpired:
            print(f"{name}: FAILED ({' '.join(command)} in {work})")
            print(f"  the program had not ended after {seconds} seconds and was stopped")
            opts.keep = True
            return 1
        after = snapshot(work)
        written = {rel: data for rel, data in after.items() if before.get(rel) != data}
        # A link replaced by a file shows its target no more through it;
        # the target itself is compared under its own name.
        vanished = sorted(rel for rel in before if rel not in after and not (
            rel.endswith(" (target)") and not after.get(rel[:-len(" (target)")], b"")
            .startswith(b"link -> ")))

        expect = os.path.join(case, "expect")
        if opts.platform == "windows" and os.path.isdir(os.path.join(case, "expect-windows")):
            expect = os.path.join(case, "expect-windows")
        if opts.update:
            if os.path.exists(os.path.join(case, "mtime")):
                result.stderr = as_year_tokens(result.stderr)
            shutil.rmtree(expect, ignore_errors=True)
            os.makedirs(os.path.join(expect, "files"))
            with open(os.path.join(expect, "exit"), "w") as f:
                f.write(f"{result.returncode}\n")
            for label, data in (("stdout", result.stdout), ("stderr", result.stderr)):
                if data:
                    with open(os.path.join(expect, label), "wb") as f:
                        f.write(data)
            if vanished:
                with open(os.path.join(expect, "removed"), "w") as f:
                    f.write("".join(rel + "\n" for rel in vanished))
            for rel, data in written.items():
                path = os.path.join(expect, "files", rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as f:
                    f.write(data)
            print(f"{name}: expectations written")
            return 0

        failures = []
        want_exit = int(open(os.path.join(expect, "exit")).read())
        if result.returncode != want_exit:
            failures.append(f"exit status {result.returncode}, expected {want_exit}")
        for label, actual in (("stdout", result.stdout), ("stderr", result.stderr)):
            path = os.path.join(expect, label)
            wanted = expected_text(read_bytes(path)) if os.path.exists(path) else b""
            if actual != wanted:
                failures.append(f"{label} differs")
                show(label, wanted.decode("latin-1"), actual.decode("latin-1"))
        expected_files = snapshot(os.path.join(expect, "files")) \
            if os.path.isdir(os.path.join(expect, "files")) else {}
        exact = set()
        if os.path.exists(os.path.join(case, "exact")):
            exact = set(open(os.path.join(case, "exact")).read().split())
        for rel, data in sorted(expected_files.items()):
            wanted = with_years(data) if rel in exact else expected_text(data)
            actual = after.get(rel)
            if actual is None:
                failures.append(f"file {rel} was not written")
            elif actual != wanted:
                failures.append(f"file {rel} differs")
                show(rel, wanted.decode("latin-1"), actual.decode("latin-1"))
        for rel in sorted(written):
            if rel not in expected_files:
                failures.append(f"file {rel} was written or changed unexpectedly")
        removed = []
        if os.path.exists(os.path.join(expect, "removed")):
            removed = open(os.path.join(expect, "removed")).read().split("\n")
        for rel in vanished:
            if rel not in removed:
                failures.append(f"file {rel} vanished")
        for rel in removed:
            if rel and rel in after:
                failures.append(f"file {rel} was not removed")

        check = os.path.join(case, "check.sh")
        if os.path.exists(check):
            checked = subprocess.run(["bash", check], cwd=work, capture_output=True, text=True)
            if checked.returncode != 0:
                failures.append("check.sh failed: " + (checked.stdout + checked.stderr).strip())

        if failures:
            print(f"{name}: FAILED ({' '.join(command)} in {work})")
            for failure in failures:
                print("  " + failure)
            opts.keep = True
            return 1
        print(f"{name}: ok")
        return 0
    finally:
        if not opts.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
