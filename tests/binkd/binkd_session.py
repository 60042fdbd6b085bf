#!/usr/bin/env python3
"""A real binkp session over the node lines of the binkp host mode.

A nodelist in which node 2:999/2 publishes INA:127.0.0.1 and IBN:PORT (a free
port): with "binkdhosts fts5001" Nodemill writes 127.0.0.1:PORT for it. One
binkd, as 2:999/2, listens on 127.0.0.1:PORT; another, as 2:999/1, includes
the node-line file and polls 2:999/2 (binkd -p -P 2:999/2@fidonet). Its log
must show the session done. The same run without the switch writes the host
without its port, and the poll must fail with "Connection refused", binkd
having called binkp's own port 24554.

Everything stays on 127.0.0.1; every wait has a time limit; both binkd
processes (with whatever they forked) are stopped at the end, also on
failure.

Exit status 77 (skipped) when binkd is not installed or something else
listens on 127.0.0.1:24554, except with CI=true in the environment, where
either fails the test.

  binkd_session.py --program build/Nodemill [--keep]
"""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from binkd_reads_node_lines import DOMAIN, SKIP, require_binkd, run_nodemill, write  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from nodelist_header import with_check_value  # noqa: E402

BINKP_PORT = 24554
WAIT_SECONDS = 30

NODELIST = (
    ";A nodelist of two nodes that speak binkp on the loopback address\n"
    "Host,999,Net_999,City,Host_Sysop,-Unpublished-,300,CM\n"
    ",1,Poller,Town,Poll_Sysop,-Unpublished-,300,CM,INA:127.0.0.1,IBN\n"
    ",2,Listener,Town,Listen_Sysop,-Unpublished-,300,CM,INA:127.0.0.1,IBN:{port}\n"
)


def free_port():
    """A port on 127.0.0.1 that nothing listens on just now (not 24554)."""
    while True:
        with socket.socket() as s:
            s.bind(("127.0.0.1", 0))
            port = s.getsockname()[1]
        if port != BINKP_PORT:
            return port


def refuses(port):
    """Does 127.0.0.1 refuse a connection on `port`?"""
    with socket.socket() as s:
        s.settimeout(5)
        try:
            s.connect(("127.0.0.1", port))
        except ConnectionRefusedError:
            return True
        except OSError:
            return False
        return False


def binkd_config(folder, address, extra):
    for sub in ("outbound", "inbound", "temp-inbound"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    path = os.path.join(folder, "binkd.cfg")
    write(path,
          f"domain {DOMAIN} {folder}/outbound 2\n"
          f"address {address}@{DOMAIN}\n"
          f'sysname "{os.path.basename(folder)}"\n'
          'sysop "Nodemill test"\n'
          'location "Nowhere"\n'
          "nodeinfo 115200,TCP,BINKP\n"
          f"inbound {folder}/inbound\n"
          f"temp-inbound {folder}/temp-inbound\n"
          f"log {folder}/binkd.log\n"
          "loglevel 4\n"
          "timeout 20s\n"
          "connect-timeout 10s\n" + extra)
    return path


def read(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def start(command, cwd):
    """Starts `command` in a process group of its own, so that it can be
    stopped with everything it forks."""
    return subprocess.Popen(command, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, start_new_session=True)


def stop(process):
    if process is None or process.poll() is not None:
        return
    for sig, grace in ((signal.SIGTERM, 5), (signal.SIGKILL, 5)):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            return
        try:
            process.wait(timeout=grace)
            return
        except subprocess.TimeoutExpired:
            continue


def wait_for(condition, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.1)
    return condition()


def poll(binkd, work, node_lines):
    """Polls 2:999/2 as 2:999/1 with `node_lines` included; returns the log."""
    folder = os.path.join(work, "poller")
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    write(os.path.join(folder, "nodes.inc"), node_lines)
    config = binkd_config(folder, "2:999/1", f"include {folder}/nodes.inc\n")
    process = start([binkd, "-p", "-P", f"2:999/2@{DOMAIN}", config], folder)
    try:
        output, _ = process.communicate(timeout=WAIT_SECONDS * 2)
        print(output.decode("latin-1"))
    except subprocess.TimeoutExpired:
        print("the polling binkd did not end in time")
    finally:
        stop(process)
    return read(os.path.join(folder, "binkd.log"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the working directory")
    opts = parser.parse_args()
    in_ci = os.environ.get("CI") == "true"

    binkd = require_binkd()
    if not refuses(BINKP_PORT):
        print(f"something answers on 127.0.0.1:{BINKP_PORT}: the refused call cannot be shown")
        return 1 if in_ci else SKIP

    port = free_port()
    work = tempfile.mkdtemp(prefix="nm-binkd-session-")
    listener = None
    failed = True
    try:
        nodelist = os.path.join(work, "NODELIST.213")
        write(nodelist, with_check_value(NODELIST.format(port=port)))
        program = os.path.abspath(opts.program)
        on_lines = run_nodemill(program, nodelist, os.path.join(work, "on"),
                                ["binkdhosts fts5001"])
        off_lines = run_nodemill(program, nodelist, os.path.join(work, "off"))
        if on_lines is None or off_lines is None:
            return 1
        wanted = f"node 2:999/2@{DOMAIN} 127.0.0.1:{port} - # Listen_Sysop\n"
        if wanted not in on_lines:
            print(f"the mode's node-line file lacks {wanted!r}:\n{on_lines}")
            return 1
        if f"node 2:999/2@{DOMAIN} 127.0.0.1 - #" not in off_lines:
            print(f"without the mode, 2:999/2 should have its host without a port:\n{off_lines}")
            return 1

        folder = os.path.join(work, "listener")
        os.makedirs(folder)
        config = binkd_config(folder, "2:999/2", f"iport {port}\nlisten 127.0.0.1\n")
        listener = start([binkd, "-s", config], folder)
        log = os.path.join(folder, "binkd.log")
        if not wait_for(lambda: f"listen on 127.0.0.1:{port}" in read(log)
                        or listener.poll() is not None, WAIT_SECONDS) or listener.poll() is not None:
            print(f"the listening binkd did not start:\n{read(log)}")
            return 1

        on_log = poll(binkd, work, on_lines)
        if f"done (to 2:999/2@{DOMAIN}, OK" not in on_log:
            print(f"with the mode, the session with 2:999/2 was not done:\n{on_log}")
            return 1
        print(f"with the mode: session with 2:999/2 on 127.0.0.1:{port} done")

        off_log = poll(binkd, work, off_lines)
        # binkd names a port in its log only when it is not 24554.
        if ("trying 127.0.0.1 [127.0.0.1]...\n" not in off_log
                or f"connection to 2:999/2@{DOMAIN} failed: Connection refused" not in off_log):
            print(f"without the mode, the call should be refused on port {BINKP_PORT}:\n{off_log}")
            return 1
        print(f"without the mode: call to 127.0.0.1:{BINKP_PORT} refused")
        failed = False
        return 0
    finally:
        stop(listener)
        if opts.keep or failed:
            print(f"working directory kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
