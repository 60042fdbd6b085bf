"""What both durability tests need before they trace the real program: an
strace that can trace here, and an environment in which a sanitized
program does not trace itself."""

import os
import shutil
import subprocess

SKIP = 77


def usable_strace():
    """strace's path, or the exit status of a test that cannot trace: it
    fails in CI, where strace is installed, and is skipped elsewhere."""
    strace = shutil.which("strace")
    if strace is None:
        print("strace is not installed (Debian package strace)")
        return 1 if os.environ.get("CI") == "true" else SKIP
    probe = subprocess.run([strace, "-qq", "-o", os.devnull, "true"], capture_output=True)
    if probe.returncode != 0:
        print("strace cannot trace here: " + probe.stderr.decode("latin-1").strip())
        return SKIP
    return strace


def untraced_environment():
    """The environment for a traced run. The tracer is the one ptrace
    allows: a sanitized program's leak check, which would trace the program
    itself, is left out."""
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    return env
