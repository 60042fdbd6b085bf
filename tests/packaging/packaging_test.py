#!/usr/bin/env python3
"""Checks what operators get: the installed tree, the Debian package, the manual page.

  install  cmake --install into a temporary DESTDIR with the prefix /usr: the
           files land in the places a Debian system has them (the program and
           its lowercase link, the compressed manual page and its link, the
           configuration in /etc/nodemill, the systemd units, the copyright
           file with the licence of LICENSE, the changelog of this version),
           the installed program, started through the lowercase link, names
           the project's version (--version), and run on the installed
           example with each of its configurations it writes what the built
           program writes from the source tree's example.
  prefix   cmake --install under a prefix of its own: the configuration lands
           in PREFIX/etc/nodemill, the units name the program and the
           configuration there, systemd-analyze verify accepts them (where it
           is installed), and installing again keeps an edited configuration.
  zip      (the Windows build) cpack builds the .zip into a temporary folder:
           everything lies in one folder Nodemill-VERSION, which holds the
           program, the configuration, README.txt, the manual as plain text,
           the licence and the example; every text file has CR LF line ends
           only; the unpacked program must name its version and run the
           example as well.
  manpage  groff formats the manual page with every warning enabled and must
           print none.

The Debian package itself, built by dpkg-buildpackage from debian/, is checked
by scripts/check-debian-package.sh.

Exit status 77 marks a test as skipped: a tool it needs is missing (outside CI;
with CI set, a missing tool fails the test).
"""

import argparse
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77

PROGRAM = "usr/bin/Nodemill"
PROGRAM_LINK = "usr/bin/nodemill"
MAN_PAGE = "usr/share/man/man1/Nodemill.1.gz"
MAN_LINK = "usr/share/man/man1/nodemill.1.gz"
SYSTEM_CONFIG = "etc/nodemill/nodemill.cfg"
# The configurations installed into /etc/nodemill: FidoNet's, and a second
# network's for the template units.
SYSTEM_CONFIGS = ("nodemill.cfg", "fsxnet.cfg")
UNIT_DIR = "usr/lib/systemd/system"
UNITS = ("nodemill.service", "nodemill.timer", "nodemill@.service", "nodemill@.timer")
DOC_DIR = "usr/share/doc/nodemill"
EXAMPLE = DOC_DIR + "/examples/run"
CRON = DOC_DIR + "/examples/nodemill.cron"
# Every file that a package or a /usr install holds, links apart.
# The example's configurations: the usual node lines, the binkp host mode.
EXAMPLE_CONFIGS = ("nodemill.cfg", "nodemill-binkp.cfg")
INSTALLED_FILES = ([PROGRAM, MAN_PAGE, CRON, DOC_DIR + "/copyright",
                    DOC_DIR + "/changelog.gz"] +
                   [EXAMPLE + "/" + name for name in EXAMPLE_CONFIGS] +
                   [UNIT_DIR + "/" + name for name in UNITS] +
                   ["etc/nodemill/" + name for name in SYSTEM_CONFIGS])
# Link, target.
INSTALLED_LINKS = ((PROGRAM_LINK, "Nodemill"), (MAN_LINK, "Nodemill.1.gz"))
# Below the zip's one folder Nodemill-VERSION; all but the program are text
# files, with CR LF line ends.
ZIP_CONTENTS = (["Nodemill.exe", "nodemill.cfg", "README.txt", "Nodemill.txt", "LICENSE.txt"] +
                ["examples/run/" + name for name in EXAMPLE_CONFIGS + ("NODELIST.038",
                                                                      "NODELIST.045")])

# The command that runs a program of the build under test (for example
# "wine" for the Windows program); set from --prefix.
PREFIX = []


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def need_tool(name):
    if shutil.which(name):
        return
    if os.environ.get("CI"):
        fail(name + " is missing (scripts/install-deps.sh installs it)")
    print("SKIP: " + name + " is missing")
    sys.exit(SKIP)


def have_check_tool(name, package):
    """A tool that only one check of a test needs: outside CI its absence skips that check."""
    if shutil.which(name):
        return True
    if os.environ.get("CI"):
        fail("%s is missing (scripts/install-deps.sh installs %s)" % (name, package))
    print("note: %s is missing, its check is left out" % name)
    return False


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        fail("%s exited with %d\n%s%s" % (" ".join(command), result.returncode,
                                          result.stdout.decode(errors="replace"),
                                          result.stderr.decode(errors="replace")))
    return result.stdout.decode()


def run_example(program, example_dir, work_dir, config):
    """Runs program with one configuration on a copy of the example; returns
    exit status, output, and the files that the run added (name -> bytes)."""
    shutil.copytree(example_dir, work_dir)
    # Fresh copies carry the current time, so the nodelist copies are found
    # in the current year however old the checkout is.
    for name in os.listdir(work_dir):
        os.utime(os.path.join(work_dir, name))
    result = subprocess.run(PREFIX + [program, config], cwd=work_dir,
                            stdin=subprocess.DEVNULL, capture_output=True)
    files = {name: read(os.path.join(work_dir, name))
             for name in sorted(set(os.listdir(work_dir)) - set(os.listdir(example_dir)))}
    return result.returncode, result.stdout, result.stderr, files


def check_runs_like_build(program, installed_example, args, tmp):
    """The program runs the installed example with each of its configurations
    exactly as the build runs the source's."""
    for config in EXAMPLE_CONFIGS:
        expected = run_example(args.program, os.path.join(args.source_dir, "examples", "run"),
                               os.path.join(tmp, "from-source-" + config), config)
        actual = run_example(program, installed_example,
                             os.path.join(tmp, "from-install-" + config), config)
        if expected[0] != 0:
            fail("the built program exits with %d on the example's %s\n%s" %
                 (expected[0], config, expected[2].decode(errors="replace")))
        if not any(b"node " in text for text in expected[3].values()):
            fail("the example's %s yields no node lines: %r" % (config, expected[3]))
        labels = ("exit status", "standard output", "standard error", "written files")
        for label, want, got in zip(labels, expected, actual):
            if want != got:
                fail("%s of the installed program differs from the build's on %s:\n"
                     "  build:     %r\n  installed: %r" % (label, config, want, got))


def check_version(program, args):
    """The program names the project's version: the one CMake gives the build."""
    result = subprocess.run(PREFIX + [program, "--version"], stdin=subprocess.DEVNULL,
                            capture_output=True)
    want = ("Nodemill %s\n" % args.version).encode()
    if (result.returncode, result.stdout.replace(b"\r\n", b"\n"), result.stderr) != (0, want, b""):
        fail("%s --version: exit status %d, output %r, errors %r; expected %r" %
             (program, result.returncode, result.stdout, result.stderr, want))


def read(path):
    with open(path, "rb") as handle:
        return handle.read()


def source_file(args, *parts):
    return os.path.join(args.source_dir, *parts)


def licence_of_license_file(args):
    """The lines of LICENSE from the permission notice on."""
    lines = read(source_file(args, "LICENSE")).decode().splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Permission"))
    return lines[start:]


def licence_of_copyright_file(text):
    """The lines of the copyright file's stand-alone "License: Expat" paragraph."""
    paragraphs = text.split("\n\n")
    for paragraph in paragraphs:
        lines = paragraph.splitlines()
        if lines and lines[0] == "License: Expat" and len(lines) > 1:
            return ["" if line == " ." else line[1:] for line in lines[1:]]
    fail("the copyright file has no License: Expat paragraph with the text\n" + text)


def check_debian_tree(root, args, tmp):
    """A tree installed with the prefix /usr, from cmake --install or the package.

    Every file in its place, the links relative and pointing at the program
    and its manual page, the configuration and the units as in the source,
    the manual page and the changelog compressed from theirs, the licence of
    LICENSE, this version's changelog entry first; then the program, started
    through its lowercase link, runs the installed example as the build does.
    """
    for rel in INSTALLED_FILES:
        if not os.path.isfile(os.path.join(root, rel)) or os.path.islink(os.path.join(root, rel)):
            fail(rel + " is missing or not a plain file")
    for rel, target in INSTALLED_LINKS:
        path = os.path.join(root, rel)
        if not os.path.islink(path) or os.readlink(path) != target:
            fail("%s is not a link to %s" % (rel, target))
    if not os.access(os.path.join(root, PROGRAM), os.X_OK):
        fail(PROGRAM + " is not executable")

    same_as_source = [("etc/nodemill/" + name, ("examples", "system", name))
                      for name in SYSTEM_CONFIGS]
    same_as_source += [(UNIT_DIR + "/" + name, ("examples", "system", name)) for name in UNITS]
    for rel, source in same_as_source:
        if read(os.path.join(root, rel)) != read(source_file(args, *source)):
            fail("%s differs from %s" % (rel, os.path.join(*source)))
    compressed = ((MAN_PAGE, ("doc", "Nodemill.1")),
                  (DOC_DIR + "/changelog.gz", ("debian", "changelog")))
    for rel, source in compressed:
        data = read(os.path.join(root, rel))
        if gzip.decompress(data) != read(source_file(args, *source)):
            fail("%s is not %s compressed" % (rel, os.path.join(*source)))
        # As gzip -n makes it: neither the file's name (flag 0x08) nor its
        # time in the header, so that the same text gives the same bytes.
        if data[3] & 0x08 or data[4:8] != bytes(4):
            fail(rel + " carries a file name or a time stamp")

    changelog = gzip.decompress(read(os.path.join(root, DOC_DIR, "changelog.gz"))).decode()
    first = re.match(r"nodemill \(([^)]*)\) ", changelog)
    if not first or first.group(1) != args.version:
        fail("the changelog's first entry is not version %s:\n%s" %
             (args.version, changelog.splitlines()[0]))
    copyright_text = read(os.path.join(root, DOC_DIR, "copyright")).decode()
    if licence_of_copyright_file(copyright_text) != licence_of_license_file(args):
        fail("the copyright file's licence text differs from LICENSE")

    check_version(os.path.join(root, PROGRAM_LINK), args)
    check_runs_like_build(os.path.join(root, PROGRAM_LINK), os.path.join(root, EXAMPLE), args, tmp)


def cmake_install(args, prefix, destdir=None):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    command = [args.cmake, "--install", args.build_dir, "--prefix", prefix]
    if args.config:
        command += ["--config", args.config]
    return run(command, env=env)


def test_install(args, tmp):
    destdir = os.path.join(tmp, "destdir")
    cmake_install(args, "/usr", destdir)
    # Everything lands below DESTDIR: the prefix, and /etc for the configuration.
    outside = sorted(set(os.listdir(destdir)) - {"usr", "etc"})
    if outside:
        fail("installed outside /usr and /etc: %s" % outside)
    check_debian_tree(destdir, args, tmp)


def verify_units(unit_paths, man_dir):
    """systemd-analyze verify accepts the units and says nothing about them."""
    if not have_check_tool("systemd-analyze", "systemd"):
        return
    command = ["systemd-analyze", "verify"]
    if not shutil.which("man"):
        command.append("--man=no")  # it looks up the units' manual page with man
    result = subprocess.run(command + unit_paths, capture_output=True,
                            env=dict(os.environ, MANPATH=man_dir))
    report = (result.stdout + result.stderr).decode(errors="replace")
    remarks = [line for line in report.splitlines() if "nodemill" in line.lower()]
    if result.returncode != 0 or remarks:
        fail("systemd-analyze verify exited with %d:\n%s" % (result.returncode, report))


def test_prefix(args, tmp):
    prefix = os.path.join(tmp, "opt", "nodemill")
    cmake_install(args, prefix)
    program = os.path.join(prefix, "bin", "Nodemill")
    config = os.path.join(prefix, "etc", "nodemill", "nodemill.cfg")
    if read(config) != read(source_file(args, "examples", "system", "nodemill.cfg")):
        fail("the configuration is not installed as " + config)

    unit_dir = os.path.join(prefix, "lib", "systemd", "system")
    units = [os.path.join(unit_dir, name) for name in UNITS]
    for unit in units:
        text = read(unit).decode()
        # The installed paths contain the system's as a part ("PREFIX/etc/nodemill/").
        rest = text.replace(program, "").replace(os.path.dirname(config) + "/", "")
        for system_path in ("/usr/bin/Nodemill", "/etc/nodemill/"):
            if system_path in rest:
                fail("%s still names %s:\n%s" % (unit, system_path, text))
    service = read(units[0]).decode()
    exec_start = "ExecStart=%s %s\n" % (program, config)
    if exec_start not in service:
        fail("%s lacks %r:\n%s" % (units[0], exec_start, service))
    # The templates with an instance name, as systemctl names them.
    instances = [os.path.join(unit_dir, name.replace("@.", "@fsxnet."))
                 for name in UNITS if "@." in name]
    verify_units([unit for unit in units if "@." not in unit] + instances,
                 os.path.join(prefix, "share", "man"))

    # Installing again keeps the operator's configuration, and only that.
    edited = read(config) + b"; edited by the operator\n"
    with open(config, "wb") as handle:
        handle.write(edited)
    os.remove(program)
    cmake_install(args, prefix)
    if read(config) != edited:
        fail("installing again replaced the edited configuration")
    if not os.path.isfile(program):
        fail("installing again did not restore the program")


def build_package(args, tmp, generator, suffix):
    """cpack builds one package with `generator` into tmp; returns its path."""
    out = os.path.join(tmp, "packages")
    run([args.cpack, "--config", os.path.join(args.build_dir, "CPackConfig.cmake"),
         "-G", generator, "-B", out])
    found = [name for name in os.listdir(out) if name.endswith(suffix)]
    if len(found) != 1:
        fail("expected one %s, found %s" % (suffix, found))
    return os.path.join(out, found[0])


def test_zip(args, tmp):
    need_tool(args.cpack)
    # The unpacked program lies in no build folder: the emulator is told
    # which Wine prefix to use.
    os.environ.setdefault("NODEMILL_WINEPREFIX", os.path.join(args.build_dir, "wineprefix"))
    unpacked = os.path.join(tmp, "unpacked")
    top = "Nodemill-%s/" % args.version
    with zipfile.ZipFile(build_package(args, tmp, "ZIP", ".zip")) as archive:
        names = archive.namelist()
        outside = [name for name in names if not name.startswith(top)]
        if outside:
            fail("the archive holds more than the folder %s: %s" % (top, outside))
        for rel in ZIP_CONTENTS:
            if top + rel not in names:
                fail(top + rel + " is not in the archive\n" + "\n".join(names))
        for name in names:
            if name.endswith("/") or name.endswith(".exe"):
                continue
            data = archive.read(name)
            if data.count(b"\n") != data.count(b"\r\n") or b"\r\n" not in data:
                fail("%s has line ends other than CR LF" % name)
        archive.extractall(unpacked)
        readme = archive.read(top + "README.txt").decode()
    # What a Windows operator needs from README.txt: installing, the
    # configuration, the include line, a first run, binkd -d, the Task
    # Scheduler, binkd's -C.
    for needed in (top.rstrip("/"), "nodemill.cfg", "include c:/binkd/nodemill-nodes.inc",
                   "Nodemill.exe C:\\Nodemill-%s\\nodemill.cfg" % args.version, "binkd.exe -d",
                   "schtasks /create ", " -C "):
        if needed not in readme:
            fail("README.txt does not say %r" % needed)
    root = os.path.join(unpacked, top)
    check_version(os.path.join(root, "Nodemill.exe"), args)
    check_runs_like_build(os.path.join(root, "Nodemill.exe"),
                          os.path.join(root, "examples", "run"), args, tmp)


def test_manpage(args, tmp):
    need_tool("groff")
    page = os.path.join(args.source_dir, "doc", "Nodemill.1")
    result = subprocess.run(["groff", "-man", "-Tutf8", "-ww", "-z", page], capture_output=True)
    if result.returncode != 0 or result.stderr:
        fail("groff reports on %s:\n%s" % (page, result.stderr.decode(errors="replace")))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("install", "prefix", "zip", "manpage"))
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--build-dir")
    parser.add_argument("--program", help="the built program")
    parser.add_argument("--config", default="", help="build configuration to install")
    parser.add_argument("--cmake", default="cmake")
    parser.add_argument("--cpack", default="cpack")
    parser.add_argument("--version", help="the project's version")
    parser.add_argument("--prefix", default="", help="command that runs the built program")
    args = parser.parse_args()
    PREFIX.extend(shlex.split(args.prefix))
    tmp = tempfile.mkdtemp(prefix="nodemill-" + args.mode + "-")
    try:
        tests = {"install": test_install, "prefix": test_prefix, "zip": test_zip,
                 "manpage": test_manpage}
        tests[args.mode](args, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok: " + args.mode)


if __name__ == "__main__":
    main()
