#!/usr/bin/env python3
"""Runs of the real program as a timer runs it unattended: stopped, killed,
out of memory, or started while other runs write the same output files.

  unattended_runs.py --program PATH [--prefix WINE] [--platform posix|windows]
                     --case CASE [--sanitized]

CASE is one of:

  stopped     a run stopped by SIGTERM, SIGINT or SIGHUP while it writes a
              large list removes its temporary files, keeps the earlier
              output files and ends by that signal; one started with
              SIGHUP ignored (as nohup starts it) is not stopped by it and
              writes both files; under Wine, a run stopped by Ctrl-C
              (Wine's SIGINT) ends as Windows ends it
  killed      a run killed outright (SIGKILL) leaves its temporary files;
              the next run removes them and writes complete files
  waiting     a run started while another writes the same files waits for
              it and removes none of its temporary files meanwhile; both
              then end well and leave complete files
  concurrent  runs started at once on the same output files, each from a
              nodelist of its own, leave complete files, the node-line
              file and the routing file from one run, and no temporary file
  work_once   eight runs started at once with a zipped list to unpack, then
              with a diff to apply: one run unpacks it, one applies it, the
              others take what it made
  wait_limit  a run that waits for another longer than 60 seconds gives up
              with its message, which says that another run (on Linux:
              which process) held the lock so long, and exit status 2, the
              earlier files kept
  memory      at every memory limit from the smallest the program loads in
              to one it runs in, a run ends complete or with its message,
              status 2, the earlier files kept and no temporary file (POSIX;
              not under AddressSanitizer, which cannot run under a limit)
  between_commits
              a run stopped by SIGTERM, SIGINT or SIGHUP while its
              node-line file takes its place (strace sends the signal as
              the first rename begins) ends by that signal only once its
              routing file has taken its place too, so both files come from
              that run (POSIX, with strace; skipped where it cannot trace,
              or outside CI where it is missing)

Runs are told apart by their nodelists; a run that holds the lock is kept
holding it by stopping its process (SIGSTOP) once its temporary file is
there, and let go on by SIGCONT. It counts as held only once the system
reports it stopped and its temporary file is still there; one that ended
first, as it may on a loaded machine, is started again. Nothing waits a
guessed time for the program to get somewhere: each step waits for what
shows it (a temporary file, a stopped or ended process), bounded in time.
"""

import argparse
import os
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from nodelist_header import with_check_value  # noqa: E402

SKIP = 77

EARLIER_NODES = b"node 2:999/1@fidonet earlier.example - # earlier\n"
EARLIER_ROUTES = b"2:999/1.0 2:999/1.* \n"
CONFIG = ("nodelist {list}\nnodescan IBN\ndomainname @fidonet\n"
          "binkdout ./nodes.inc\nitrackroutingfile ./routes.txt\ndefault_zone 2\n")
# A large list: about 46 MB, a run of a few hundred milliseconds, most of
# it spent writing, so that a run is nearly always still writing when its
# temporary file has appeared (one that is not is started again, see
# start_held).
LARGE = 600000


class Failed(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failed(text)


def write_list(path, net, nodes):
    """A nodelist of one net whose nodes all publish a host."""
    lines = [f"Host,{net},Net_{net},City,Ann_Smith,-Unpublished-,300,CM\r\n"]
    for n in range(1, nodes + 1):
        lines.append(f",{n},Sys_{n},Town,Op_{n},-Unpublished-,300,CM,IBN:host{n}.n{net}.example\r\n")
    with open(path, "wb") as f:
        f.write(with_check_value(("".join(lines) + "\x1a").encode()))


class Setup:
    def __init__(self, opts):
        self.opts = opts
        self.work = tempfile.mkdtemp(prefix="nodemill-runs-")
        self.lists = {}

    def cleanup(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.work, name)

    def add_list(self, net, nodes):
        """A configuration reading a list of its own, writing the shared files."""
        folder = f"lists{net}"
        os.makedirs(self.path(folder), exist_ok=True)
        write_list(self.path(f"{folder}/nodelist.100"), net, nodes)
        with open(self.path(f"config{net}.cfg"), "w") as f:
            f.write(CONFIG.format(list=f"./{folder}/nodelist"))
        self.lists[net] = nodes
        return f"config{net}.cfg"

    def write_earlier(self):
        for name, data in (("nodes.inc", EARLIER_NODES), ("routes.txt", EARLIER_ROUTES)):
            with open(self.path(name), "wb") as f:
                f.write(data.replace(b"\n", self.line_end()))

    def line_end(self):
        return b"\r\n" if self.opts.platform == "windows" else b"\n"

    def command(self, config):
        return shlex.split(self.opts.prefix) + [os.path.abspath(self.opts.program), config]

    def start(self, config, limit=None, ignored=None):
        """Starts a run, under a memory limit or with the signal `ignored` ignored."""
        def preexec():
            if limit is not None:
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
            if ignored is not None:
                signal.signal(ignored, signal.SIG_IGN)
        return subprocess.Popen(self.command(config), cwd=self.work, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                preexec_fn=preexec if limit is not None or ignored is not None else None)

    def temporaries(self):
        """The temporary files of any run in the working directory."""
        names = os.listdir(self.work)
        if self.opts.platform == "windows":
            return sorted(n for n in names if n.lower().startswith("~nm") and n.lower().endswith(".tmp"))
        return sorted(n for n in names if n.startswith(".nodemill-"))

    def leftovers(self):
        """Everything but what the run may leave: the lists, configurations, outputs."""
        return sorted(n for n in os.listdir(self.work)
                      if not (n.startswith("lists") or n.endswith(".cfg") or n in ("nodes.inc", "routes.txt")))

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def expected(self, net):
        """The files a complete run of the list of `net` writes."""
        nodes = []
        routes = []
        for n in range(1, self.lists[net] + 1):
            nodes.append(f"node 2:{net}/{n}@fidonet host{n}.n{net}.example - # op_{n}\n")
            routes.append(f"2:{net}/{n}.0 2:{net}/{n}.* \n")
        end = self.line_end()
        return ("".join(nodes).encode().replace(b"\n", end), "".join(routes).encode().replace(b"\n", end))

    def check_files_of(self, net, what):
        nodes, routes = self.expected(net)
        check(self.read("nodes.inc") == nodes, f"{what}: nodes.inc is not the complete file of net {net}")
        check(self.read("routes.txt") == routes, f"{what}: routes.txt is not the complete file of net {net}")

    def check_earlier_files(self, what):
        end = self.line_end()
        check(self.read("nodes.inc") == EARLIER_NODES.replace(b"\n", end), f"{what}: nodes.inc was changed")
        check(self.read("routes.txt") == EARLIER_ROUTES.replace(b"\n", end), f"{what}: routes.txt was changed")


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise Failed(f"waited {seconds} s in vain for {what}")
        time.sleep(0.001)


# How often a run is started again when it ended before it could be held
# (a loaded machine may let it run to its end between the test seeing its
# temporary file and stopping it).
HOLD_ATTEMPTS = 10


def held_with_temporaries(setup, process):
    """Stops `process` (SIGSTOP) once it has a temporary file, and tells
    whether it is certainly held there: the system reports it stopped, not
    ended, and its temporary file is still there. A stopped run that has a
    temporary file holds the lock of its directory, which it takes before
    it makes its first temporary file and gives back only after its last
    one took its place. The names held, or None when the run got past them
    (it is then let go on and has ended)."""
    wait_for(lambda: setup.temporaries() or process.poll() is not None, 60, "a temporary file")
    if process.poll() is not None:
        return None
    process.send_signal(signal.SIGSTOP)
    # Waits for the stop to take effect (or the end), without reaping.
    state = os.waitid(os.P_PID, process.pid, os.WSTOPPED | os.WEXITED | os.WNOWAIT)
    held = setup.temporaries()
    if state.si_code == os.CLD_STOPPED and held:
        return held
    process.send_signal(signal.SIGCONT)
    finish(process, 120, "a run that got past its temporary files")
    return None


def start_held(setup, config, what, **options):
    """Starts a run of `config` and holds it stopped while it has its
    temporary file (see held_with_temporaries), with the earlier files in
    place; starts it again when it ended first. The run and the names of
    its temporary files."""
    for attempt in range(HOLD_ATTEMPTS):
        if attempt > 0:
            print(f"{what}: ended before it was held; started again")
        setup.write_earlier()
        run = setup.start(config, **options)
        held = held_with_temporaries(setup, run)
        if held is not None:
            return run, held
    raise Failed(f"{what}: ended {HOLD_ATTEMPTS} times before it could be held at its temporary file")


def wait_for_removal(setup):
    """Under Wine, a temporary file deleted while still open (as a stopped
    run deletes its own) goes only once wineserver has closed the handles
    of the ended process, which it may do just after a POSIX parent has
    seen the process end; waits for that, bounded. Elsewhere the run
    removes its files before it ends."""
    if setup.opts.platform == "windows":
        deadline = time.monotonic() + 30
        while setup.temporaries() and time.monotonic() < deadline:
            time.sleep(0.01)


def finish(process, seconds, what):
    try:
        out, err = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.communicate()
        raise Failed(f"{what}: the run had not ended after {seconds} s")
    return process.returncode, out, err


# Wine hands a SIGINT to the program as Ctrl-C, and ends a program stopped
# by it as Windows does, with STATUS_CONTROL_C_EXIT (0xC000013A), of which
# a POSIX parent sees the low byte.
WINDOWS_CONTROL_C_EXIT = 0xC000013A & 0xFF


def case_stopped(setup):
    config = setup.add_list(501, LARGE)
    if setup.opts.platform == "windows":
        stops = [(signal.SIGINT, WINDOWS_CONTROL_C_EXIT)]
    else:
        stops = [(stop, -stop) for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)]
    for stop, expected in stops:
        what = stop.name
        # The stop arrives while the run is held with its temporary file,
        # before any file took its place.
        run, _ = start_held(setup, config, what)
        run.send_signal(stop)
        run.send_signal(signal.SIGCONT)
        status, _, err = finish(run, 60, what)
        check(status == expected, f"{what}: exit status {status}, expected {expected}; stderr {err!r}")
        wait_for_removal(setup)
        check(setup.leftovers() == [], f"{what}: left {setup.leftovers()}")
        setup.check_earlier_files(what)
    if setup.opts.platform == "windows":
        return
    # A signal ignored when the run starts stays ignored: the run goes on
    # and writes both files.
    what = "SIGHUP ignored from the start"
    run, _ = start_held(setup, config, what, ignored=signal.SIGHUP)
    run.send_signal(signal.SIGHUP)
    run.send_signal(signal.SIGCONT)
    status, _, err = finish(run, 60, what)
    check(status == 0, f"{what}: exit status {status}; stderr {err!r}")
    check(setup.leftovers() == [], f"{what}: left {setup.leftovers()}")
    setup.check_files_of(501, what)


def case_killed(setup):
    config = setup.add_list(502, LARGE)
    run, _ = start_held(setup, config, "the killed run")
    run.kill()
    finish(run, 60, "the killed run")
    left = setup.temporaries()
    check(left != [], "the killed run left no temporary file to be removed")
    setup.check_earlier_files("the killed run")
    status, _, err = finish(setup.start(config), 120, "the next run")
    check(status == 0, f"the next run: exit status {status}, stderr {err!r}")
    check(setup.leftovers() == [], f"the next run left {setup.leftovers()} (the killed one left {left})")
    setup.check_files_of(502, "the next run")


def case_waiting(setup):
    # The waiting run gives up after 60 s, and the first run has to end
    # within them once it is let go on, even under AddressSanitizer on a
    # loaded machine: a third of the large list.
    first = setup.add_list(503, LARGE // 3)
    second = setup.add_list(504, 300)
    holder, held = start_held(setup, first, "the first run")
    try:
        waiting = setup.start(second)
        # Time enough for the second run to start, even under Wine, and to
        # do harm if it did not wait; it must still be waiting then.
        time.sleep(3)
        check(waiting.poll() is None, "the second run did not wait for the first")
        check(all(name in setup.temporaries() for name in held),
              f"the second run removed a temporary file of the first: {held} -> {setup.temporaries()}")
        setup.check_earlier_files("while the first run is held")
    finally:
        holder.send_signal(signal.SIGCONT)
    status, _, err = finish(holder, 120, "the first run")
    check(status == 0, f"the first run: exit status {status}, stderr {err!r}")
    status, _, err = finish(waiting, 120, "the second run")
    check(status == 0, f"the second run: exit status {status}, stderr {err!r}")
    check(setup.leftovers() == [], f"left {setup.leftovers()}")
    setup.check_files_of(504, "after both runs")


def case_concurrent(setup):
    nets = list(range(601, 609))
    # Lists of different sizes, so that a file mixed of two runs shows.
    configs = {net: setup.add_list(net, 20000 + 7000 * (net - 601)) for net in nets}
    for round_number in range(3):
        setup.write_earlier()
        runs = {net: setup.start(configs[net]) for net in nets}
        for net, run in runs.items():
            status, _, err = finish(run, 240, f"round {round_number}, net {net}")
            check(status == 0, f"round {round_number}, net {net}: exit status {status}, stderr {err!r}")
        check(setup.leftovers() == [], f"round {round_number}: left {setup.leftovers()}")
        first = setup.read("nodes.inc").split(b"\n", 1)[0]
        net = next((n for n in nets if first.startswith(f"node 2:{n}/".encode())), None)
        check(net is not None, f"round {round_number}: nodes.inc begins {first!r}")
        setup.check_files_of(net, f"round {round_number}")


def run_at_once(setup, config, count, what):
    """`count` runs of `config` started at once; each must end complete."""
    runs = [setup.start(config) for _ in range(count)]
    outs = []
    for number, run in enumerate(runs):
        status, out, err = finish(run, 240, f"{what}, run {number}")
        check(status == 0, f"{what}, run {number}: exit status {status}, stderr {err!r}")
        outs.append(out)
    check(setup.leftovers() == [], f"{what}: left {setup.leftovers()}")
    return outs


def case_work_once(setup):
    net, nodes = 610, 20000
    config = setup.add_list(net, nodes)
    folder = setup.path(f"lists{net}")
    listed = setup.read(f"lists{net}/nodelist.100")
    # The week's list as it arrives, zipped: one run unpacks it, the others
    # wait for the folder's lock and take what it unpacked.
    os.remove(os.path.join(folder, "nodelist.100"))
    with zipfile.ZipFile(os.path.join(folder, "NODELIST.Z00"), "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("NODELIST.100", listed)
    setup.write_earlier()
    outs = run_at_once(setup, config, 8, "the list to unpack")
    unpacks = sum(out.count(b"Entpacke") for out in outs)
    check(unpacks == 1, f"the list to unpack: unpacked {unpacks} times")
    check(setup.read(f"lists{net}/NODELIST.100") == listed, "the unpacked list differs")
    setup.check_files_of(net, "the list to unpack")

    # The next week's diff: one run applies it, the others take its list.
    header, body = listed.split(b"\r\n", 1)
    body_lines = body[:-1].split(b"\r\n")[:-1]  # without the closing 0x1A and last line end
    added = (f",{nodes + 1},Sys_{nodes + 1},Town,Op_{nodes + 1},-Unpublished-,300,CM,"
             f"IBN:host{nodes + 1}.n{net}.example").encode()
    next_list = with_check_value(b"".join(l + b"\r\n" for l in body_lines + [added]) + b"\x1a")
    next_header = next_list.split(b"\r\n", 1)[0]
    diff = b"".join(l + b"\r\n" for l in [header, b"D1", b"A1", next_header,
                                          b"C%d" % len(body_lines), b"A1", added])
    with open(os.path.join(folder, "NODEDIFF.107"), "wb") as f:
        f.write(diff)
    with open(setup.path(config), "a") as f:
        f.write("nodediffs on\n")
    setup.lists[net] = nodes + 1
    setup.write_earlier()
    outs = run_at_once(setup, config, 8, "the diff to apply")
    applied = sum(out.count(b"Wende") for out in outs)
    check(applied == 1, f"the diff to apply: applied {applied} times")
    check(setup.read(f"lists{net}/NODELIST.107") == next_list, "the new list differs")
    setup.check_files_of(net, "the diff to apply")
    return 0


def case_wait_limit(setup):
    first = setup.add_list(505, LARGE)
    second = setup.add_list(506, 300)
    holder, _ = start_held(setup, first, "the first run")
    try:
        started = time.monotonic()
        status, out, err = finish(setup.start(second), 180, "the waiting run")
        waited = time.monotonic() - started
    finally:
        holder.send_signal(signal.SIGCONT)
    end = setup.line_end()
    # Which process held the lock, where the system tells: Linux does;
    # Windows does not.
    named = b" (Prozess %d)" % holder.pid if setup.opts.platform == "posix" \
        and sys.platform.startswith("linux") else b""
    message = (b"FEHLER: ./nodes.inc wird von einem anderen Lauf geschrieben" + end +
               b"Grund: ein anderer Lauf" + named +
               b" hielt die Sperre des Verzeichnisses 60 Sekunden lang" + end)
    check(status == 2, f"the waiting run: exit status {status}, stderr {err!r}")
    check(err == message, f"the waiting run: stderr {err!r}, expected {message!r}")
    check(b"erstelle Datei" not in out, f"the waiting run began a file: {out!r}")
    check(60 <= waited < 120, f"the waiting run gave up after {waited:.1f} s")
    setup.check_earlier_files("after the waiting run")
    status, _, err = finish(holder, 120, "the first run")
    check(status == 0, f"the first run: exit status {status}, stderr {err!r}")
    check(setup.leftovers() == [], f"left {setup.leftovers()}")
    setup.check_files_of(505, "after the first run")


def case_memory(setup):
    if setup.opts.platform != "posix":
        print("memory: a limit of the address space is a POSIX case")
        return SKIP
    if setup.opts.sanitized:
        print("memory: AddressSanitizer reserves more address space than any limit allows")
        return SKIP
    # Both modes, on a list large enough for several pieces of each file.
    config = setup.add_list(507, 30000)
    binkp = "binkp.cfg"
    with open(setup.path(binkp), "w") as f:
        f.write(open(setup.path(config)).read() + "binkdhosts fts1038\n")
    for cfg in (config, binkp):
        outcomes = set()
        step = 64 * 1024
        limit = 1024 * 1024
        while True:
            setup.write_earlier()
            status, out, err = finish(setup.start(cfg, limit), 60, f"{cfg} within {limit} bytes")
            what = f"{cfg} within {limit} bytes"
            # The dynamic loader ends with 127 when the limit leaves it no
            # room (for the libraries, or for the first thread's data); the
            # program itself never does.
            if status == 127 and out == b"" and b"FEHLER" not in err:
                outcomes.add("does not load")
            elif status == 0:
                check(err == b"", f"{what}: stderr {err!r}")
                if cfg == config:
                    setup.check_files_of(507, what)
                else:
                    check(setup.read("nodes.inc").count(b"\n") == 30000, f"{what}: nodes.inc")
                outcomes.add("complete")
                break
            else:
                check(status == 2, f"{what}: exit status {status}, stderr {err!r}")
                check(err == b"FEHLER: nicht genug Speicher\n", f"{what}: stderr {err!r}")
                setup.check_earlier_files(what)
                outcomes.add("out of memory")
                # What was printed before the memory ran out is not lost.
                if out.startswith(b"Bearbeite ./lists507/nodelist.100\n"):
                    outcomes.add("out of memory while scanning")
            check(setup.leftovers() == [], f"{what}: left {setup.leftovers()}")
            limit += step
            check(limit < 512 * 1024 * 1024, f"{cfg}: no limit up to 512 MB lets the run end")
        check("out of memory while scanning" in outcomes,
              f"{cfg}: no limit gave the message after the scan began ({outcomes})")
    return 0


def case_between_commits(setup):
    if setup.opts.platform != "posix":
        print("between_commits: strace holds the run between its commits on POSIX only")
        return SKIP
    strace = shutil.which("strace")
    if strace is None:
        print("between_commits: strace is not installed (Debian package strace)")
        if os.environ.get("CI") == "true":
            raise Failed("strace is missing")
        return SKIP
    probe = subprocess.run([strace, "-qq", "-o", os.devnull, "true"], capture_output=True)
    if probe.returncode != 0:
        print("between_commits: strace cannot trace here: " + probe.stderr.decode("latin-1").strip())
        return SKIP
    config = setup.add_list(508, 300)
    env = dict(os.environ)
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")
    for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        what = stop.name
        setup.write_earlier()
        # strace sends the stop to the run itself as its first rename (the
        # node-line file's) begins: it is there while that file takes its
        # place, and would end the run right after it if it were not held
        # back, the routing file still the earlier one.
        run = subprocess.Popen(
            [strace, "-qq", "-o", os.devnull, "-e", "trace=rename",
             "-e", f"inject=rename:signal={stop.name}:when=1"] + setup.command(config),
            cwd=setup.work, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, env=env)
        status, _, err = finish(run, 60, what)
        check(status == -stop, f"{what}: exit status {status}, expected {-stop}; stderr {err!r}")
        setup.check_files_of(508, what)
        check(setup.leftovers() == [], f"{what}: left {setup.leftovers()}")
    return 0


CASES = {
    "stopped": case_stopped,
    "killed": case_killed,
    "waiting": case_waiting,
    "concurrent": case_concurrent,
    "work_once": case_work_once,
    "wait_limit": case_wait_limit,
    "memory": case_memory,
    "between_commits": case_between_commits,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--prefix", default="", help="command prefix, such as wine")
    parser.add_argument("--platform", choices=["posix", "windows"], default="posix")
    parser.add_argument("--case", choices=sorted(CASES), required=True)
    parser.add_argument("--sanitized", action="store_true", help="the program is built with ASan")
    opts = parser.parse_args()
    setup = Setup(opts)
    try:
        result = CASES[opts.case](setup)
    except Failed as failure:
        print(f"{opts.case}: FAILED: {failure} (in {setup.work})")
        return 1
    setup.cleanup()
    if result == SKIP:
        return SKIP
    print(f"{opts.case}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
