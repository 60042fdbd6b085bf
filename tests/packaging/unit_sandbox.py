#!/usr/bin/env python3
"""The systemd units' sandbox lets every run of the installed configuration write.

ProtectSystem=strict makes the whole file system read-only to Nodemill but
for the unit's ReadWritePaths. A run writes its node-line file, and with a
zipped nodelist and nodediffs it also writes into the nodelist's folder. For
each unit with the configuration it runs as installed (nodemill.service with
/etc/nodemill/nodemill.cfg, nodemill@fsxnet.service with fsxnet.cfg) this test
reads ProtectSystem and ReadWritePaths, checks that the folders of the
nodelist and of the node-line file are among them, and runs the program as
the unit does, in a private mount namespace (unshare -m) where /etc and /var
are private overlays (so nothing of this machine changes), the configuration
is the installed one with nodediffs switched on, the nodelist's folder holds
last week's list zipped and this week's nodediff, and every mount but the
ReadWritePaths (and /proc, /sys, /dev) is read-only. The run must exit with
status 0, unpack the list, apply the diff and write the node lines. The same
run with the ReadWritePaths of the earlier unit (/etc/binkd alone) must fail
with "Read-only file system", which shows the sandbox is really in place.

Needs root and unshare; skipped (77) without them, except with CI=true.

  unit_sandbox.py --source-dir DIR --program build/Nodemill
"""

import argparse
import datetime
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
from nodediff_cases import nodediff, weeks  # noqa: E402
from zip_cases import zipped  # noqa: E402

SKIP = 77
# Unit, its configuration as installed, the nodelist's base name, the
# nodediffs setting that the test adds.
UNITS = (
    ("nodemill.service", "nodemill.cfg", "NODELIST", "nodediffs on", "NODEDIFF"),
    ("nodemill@.service", "fsxnet.cfg", "FSXNET", "nodediffs fsxdiff", "FSXDIFF"),
)
EARLIER_WRITE_PATHS = ["/etc/binkd"]


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def unit_settings(path):
    """ProtectSystem and the folders of ReadWritePaths (without their "-")."""
    protect, writable = None, []
    with open(path) as handle:
        for line in handle:
            key, _, value = line.strip().partition("=")
            if key == "ProtectSystem":
                protect = value
            elif key == "ReadWritePaths":
                writable += [word.lstrip("-") for word in value.split()]
    return protect, writable


def config_value(path, keyword):
    with open(path) as handle:
        for line in handle:
            words = line.split()
            if ";" not in line and "%" not in line and words and words[0] == keyword:
                return words[1]
    fail("%s sets no %s" % (path, keyword))


def covered(folder, writable):
    return any(folder == w or folder.startswith(w.rstrip("/") + "/") for w in writable)


def mount(*arguments):
    subprocess.run(["mount"] + list(arguments), check=True)


def mount_points():
    with open("/proc/self/mountinfo") as handle:
        return [line.split()[4].replace("\\040", " ") for line in handle]


def inside(args):
    """In the private mount namespace: lay out the installed system, lock it
    down as the unit does, run the program; exits with the run's status."""
    scratch = args.scratch
    mount("-t", "tmpfs", "tmpfs", scratch)
    for top in ("/etc", "/var"):
        upper = os.path.join(scratch, top.strip("/") + "-upper")
        work = os.path.join(scratch, top.strip("/") + "-work")
        os.makedirs(upper)
        os.makedirs(work)
        mount("-t", "overlay", "overlay", "-o",
              "lowerdir=%s,upperdir=%s,workdir=%s" % (top, upper, work), top)
    config = "/etc/nodemill/" + args.config_name
    os.makedirs("/etc/nodemill", exist_ok=True)
    shutil.copy(os.path.join(args.source_dir, "examples", "system", args.config_name), config)
    with open(config, "a") as handle:
        handle.write(args.diffs + "\n")
    nodelist = config_value(config, "nodelist")
    nodelist_dir = os.path.dirname(nodelist)
    output_dir = os.path.dirname(config_value(config, "binkdout"))
    for folder in (nodelist_dir, output_dir):
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
    year = datetime.date.today().year
    (old_lines, old_bytes), (new_lines, _) = weeks(args.base, [(year, 122), (year, 129)])
    with open(os.path.join(nodelist_dir, args.base + ".Z22"), "wb") as handle:
        handle.write(zipped(args.base + ".122", old_bytes))
    with open(os.path.join(nodelist_dir, args.diff_base + ".129"), "wb") as handle:
        handle.write(nodediff(old_lines, new_lines))

    writable = [w for w in args.writable if os.path.isdir(w)]
    for folder in writable:
        mount("--bind", folder, folder)
    special = ("/proc", "/sys", "/dev")
    for point in reversed(mount_points()):
        if point in writable or any(point == s or point.startswith(s + "/") for s in special):
            continue
        subprocess.run(["mount", "-o", "remount,bind,ro", point], stderr=subprocess.DEVNULL)
    probe = os.path.join("/etc", "nodemill-probe")
    try:
        open(probe, "w").close()
        fail("/etc is still writable in the sandbox")
    except OSError:
        pass

    result = subprocess.run([args.program, config], stdin=subprocess.DEVNULL,
                            capture_output=True, text=True, errors="replace")
    print(result.stdout + result.stderr, end="")
    made = [os.path.join(nodelist_dir, args.base + ".122"),
            os.path.join(nodelist_dir, args.base + ".129"),
            config_value(config, "binkdout")]
    missing = [path for path in made if not os.path.isfile(path)]
    if result.returncode == 0 and missing:
        fail("exit status 0, but not written: %s" % missing)
    sys.exit(result.returncode)


def run_case(args, unit, config_name, base, diffs, diff_base, writable):
    with tempfile.TemporaryDirectory(prefix="nodemill-sandbox-") as scratch:
        command = ["unshare", "-m", "--propagation", "private", sys.executable,
                   os.path.abspath(__file__), "--inside", "--scratch", scratch,
                   "--source-dir", args.source_dir, "--program", os.path.abspath(args.program),
                   "--config-name", config_name, "--base", base, "--diffs", diffs,
                   "--diff-base", diff_base, "--writable"] + writable
        result = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                text=True, errors="replace", timeout=120)
    return result.returncode, result.stdout + result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--program", required=True)
    parser.add_argument("--inside", action="store_true")
    parser.add_argument("--scratch")
    parser.add_argument("--config-name")
    parser.add_argument("--base")
    parser.add_argument("--diffs")
    parser.add_argument("--diff-base")
    parser.add_argument("--writable", nargs="*", default=[])
    args = parser.parse_args()
    if args.inside:
        inside(args)

    if os.geteuid() != 0 or not shutil.which("unshare"):
        if os.environ.get("CI") == "true":
            fail("needs root and unshare, and CI needs this test")
        print("SKIP: needs root and unshare for a private mount namespace")
        sys.exit(SKIP)
    for unit, config_name, base, diffs, diff_base in UNITS:
        unit_path = os.path.join(args.source_dir, "examples", "system", unit)
        protect, writable = unit_settings(unit_path)
        if protect != "strict":
            fail("%s: ProtectSystem=%s, expected strict" % (unit, protect))
        config = os.path.join(args.source_dir, "examples", "system", config_name)
        for keyword in ("nodelist", "binkdout"):
            folder = os.path.dirname(config_value(config, keyword))
            if not covered(folder, writable):
                fail("%s: the folder %s of %s's %s is not in ReadWritePaths %s" %
                     (unit, folder, config_name, keyword, writable))
        status, output = run_case(args, unit, config_name, base, diffs, diff_base, writable)
        wanted = ("Entpacke ", "Wende ", "erstelle Datei: ")
        if status != 0 or not all(word in output for word in wanted):
            fail("%s with %s in the sandbox: exit status %d\n%s" %
                 (unit, config_name, status, output))
        print("%s: %s unpacked, diffed and converted in the sandbox, exit status 0" %
              (unit, config_name))
        status, output = run_case(args, unit, config_name, base, diffs, diff_base,
                                  EARLIER_WRITE_PATHS)
        if status == 0 or "Read-only file system" not in output:
            fail("%s with ReadWritePaths=%s only: exit status %d, expected a failure to "
                 "write the nodelist's folder\n%s" % (unit, EARLIER_WRITE_PATHS, status, output))
        print("%s: with ReadWritePaths=%s only the run fails (exit status %d)" %
              (unit, " ".join(EARLIER_WRITE_PATHS), status))
    print("ok: unit_sandbox")


if __name__ == "__main__":
    main()
