#!/usr/bin/env python3
"""Checks what operators get: the installed tree, the Debian package, the manual page.

  install  cmake --install into a temporary DESTDIR with the prefix /usr; the
           files must land under DESTDIR/usr, and the installed program, run on
           the installed example, must write what the built program writes
           from the source tree's example.
  deb      cpack builds the .deb into a temporary folder; dpkg-deb must show a
           Depends line computed from the program's libraries and the files an
           operator needs; the packaged program must run the example as well.
  zip      (the Windows build) cpack builds the .zip into a temporary folder; it
           must hold the program, a configuration, the manual page and the
           example, and the unpacked program must run the example as well.
  manpage  groff formats the manual page with every warning enabled and must
           print none.

Exit status 77 marks a test as skipped: a tool it needs is missing (outside CI;
with CI set, a missing tool fails the test).
"""

import argparse
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile

SKIP = 77

MAN_PAGE = "usr/share/man/man1/Nodemill.1"
PROGRAM = "usr/bin/Nodemill"
SYSTEM_CONFIG = "usr/share/doc/nodemill/nodemill.cfg"
EXAMPLE = "usr/share/doc/nodemill/examples/run"
SCHEDULING = ["usr/share/doc/nodemill/examples/" + name
              for name in ("nodemill.service", "nodemill.timer", "nodemill.cron")]
OUTPUTS = ("nodes.inc", "routes.txt")
ZIP_CONTENTS = ["Nodemill.exe", "nodemill.cfg", "doc/Nodemill.1", "examples/run/nodemill.cfg"]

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


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        fail("%s exited with %d\n%s%s" % (" ".join(command), result.returncode,
                                          result.stdout.decode(errors="replace"),
                                          result.stderr.decode(errors="replace")))
    return result.stdout.decode()


def run_example(program, example_dir, work_dir):
    """Runs program on a copy of the example; returns exit status, output, files."""
    shutil.copytree(example_dir, work_dir)
    # Fresh copies carry the current time, so the nodelist copies are found
    # in the current year however old the checkout is.
    for name in os.listdir(work_dir):
        os.utime(os.path.join(work_dir, name))
    result = subprocess.run(PREFIX + [program, "nodemill.cfg"], cwd=work_dir,
                            stdin=subprocess.DEVNULL, capture_output=True)
    files = {}
    for name in OUTPUTS:
        path = os.path.join(work_dir, name)
        files[name] = open(path, "rb").read() if os.path.exists(path) else None
    return result.returncode, result.stdout, result.stderr, files


def check_runs_like_build(program, installed_example, args, tmp):
    """The program runs the installed example exactly as the build runs the source's."""
    expected = run_example(args.program, os.path.join(args.source_dir, "examples", "run"),
                           os.path.join(tmp, "from-source"))
    actual = run_example(program, installed_example, os.path.join(tmp, "from-install"))
    if expected[0] != 0:
        fail("the built program exits with %d on the example\n%s" %
             (expected[0], expected[2].decode(errors="replace")))
    if not expected[3]["nodes.inc"] or b"node " not in expected[3]["nodes.inc"]:
        fail("the example yields no node lines")
    labels = ("exit status", "standard output", "standard error", "written files")
    for label, want, got in zip(labels, expected, actual):
        if want != got:
            fail("%s of the installed program differs from the build's:\n"
                 "  build:     %r\n  installed: %r" % (label, want, got))


def check_files(root, relative_paths):
    for rel in relative_paths:
        if not os.path.isfile(os.path.join(root, rel)):
            fail(rel + " is missing")


def test_install(args, tmp):
    destdir = os.path.join(tmp, "destdir")
    env = dict(os.environ, DESTDIR=destdir)
    command = [args.cmake, "--install", args.build_dir, "--prefix", "/usr"]
    if args.config:
        command += ["--config", args.config]
    run(command, env=env)
    # Everything lands below DESTDIR and the prefix.
    outside = [name for name in os.listdir(destdir) if name != "usr"]
    if outside:
        fail("installed outside the prefix: %s" % outside)
    check_files(destdir, [PROGRAM, MAN_PAGE, SYSTEM_CONFIG] + SCHEDULING +
                [EXAMPLE + "/nodemill.cfg"])
    program = os.path.join(destdir, PROGRAM)
    if not os.access(program, os.X_OK):
        fail(PROGRAM + " is not executable")
    check_runs_like_build(program, os.path.join(destdir, EXAMPLE), args, tmp)


def control_field(info, name):
    for line in info.splitlines():
        if line.strip().startswith(name + ":"):
            return line.split(":", 1)[1].strip()
    return None


def build_package(args, tmp, generator, suffix):
    """cpack builds one package with `generator` into tmp; returns its path."""
    out = os.path.join(tmp, "packages")
    run([args.cpack, "--config", os.path.join(args.build_dir, "CPackConfig.cmake"),
         "-G", generator, "-B", out])
    found = [name for name in os.listdir(out) if name.endswith(suffix)]
    if len(found) != 1:
        fail("expected one %s, found %s" % (suffix, found))
    return os.path.join(out, found[0])


def test_deb(args, tmp):
    for tool in (args.cpack, "dpkg-deb", "dpkg-shlibdeps"):
        need_tool(tool)
    deb = build_package(args, tmp, "DEB", ".deb")

    info = run(["dpkg-deb", "-I", deb])
    expected_fields = {"Package": "nodemill", "Version": args.version, "Section": "net"}
    for name, value in expected_fields.items():
        if control_field(info, name) != value:
            fail("control field %s is %r, expected %r\n%s" %
                 (name, control_field(info, name), value, info))
    for name in ("Maintainer", "Description", "Architecture"):
        if not control_field(info, name):
            fail("control field %s is missing\n%s" % (name, info))
    depends = control_field(info, "Depends") or ""
    # Computed from the program's libraries: the C library at least, with
    # the version that dpkg-shlibdeps derives from the symbols used.
    if "libc6 (>=" not in depends:
        fail("Depends is not computed from the program: %r\n%s" % (depends, info))

    listing = run(["dpkg-deb", "-c", deb])
    for rel in [PROGRAM, MAN_PAGE, SYSTEM_CONFIG, EXAMPLE + "/nodemill.cfg"] + SCHEDULING:
        if " ./" + rel not in listing:
            fail(rel + " is not in the package\n" + listing)

    # The packaged (stripped) program still runs the example.
    root = os.path.join(tmp, "unpacked")
    run(["dpkg-deb", "-x", deb, root])
    check_runs_like_build(os.path.join(root, PROGRAM), os.path.join(root, EXAMPLE), args, tmp)


def test_zip(args, tmp):
    need_tool(args.cpack)
    # The unpacked program lies in no build folder: the emulator is told
    # which Wine prefix to use.
    os.environ.setdefault("NODEMILL_WINEPREFIX", os.path.join(args.build_dir, "wineprefix"))
    root = os.path.join(tmp, "unpacked")
    with zipfile.ZipFile(build_package(args, tmp, "ZIP", ".zip")) as archive:
        names = archive.namelist()
        for rel in ZIP_CONTENTS:
            if rel not in names:
                fail(rel + " is not in the archive\n" + "\n".join(names))
        archive.extractall(root)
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
    parser.add_argument("mode", choices=("install", "deb", "zip", "manpage"))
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
        tests = {"install": test_install, "deb": test_deb, "zip": test_zip, "manpage": test_manpage}
        tests[args.mode](args, tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    print("ok: " + args.mode)


if __name__ == "__main__":
    main()
