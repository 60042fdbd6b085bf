#!/usr/bin/env python3
"""Every password that binkd reads from its configuration is masked in
Nodemill's listing of that configuration.

For each line of the table below: a minimal binkd configuration with that
line, read by `binkd -d CONFIG` (which prints the nodes it read with their
passwords, and the proxy and socks values, and exits), and listed by
Nodemill in listing mode. Passes when, for every line, binkd reports the
password that the table says it reads (so the table agrees with binkd), and
Nodemill's listing shows no piece of it, nor of a proxy's or socks server's
password that binkd reports, nor any other secret the table names; and
where binkd reads no password from a plain line, the listing shows the line
as it is.

Exit status 77 (skipped) when binkd is not installed, except with CI=true in
the environment, where a missing binkd fails the test.

  binkd_masks_listed_passwords.py --program build/Nodemill [--keep]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from binkd_reads_node_lines import DOMAIN, require_binkd, write  # noqa: E402
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from nodelist_header import with_check_value  # noqa: E402

NO_PASSWORD = "-,-,-"  # how binkd -d shows a node without a password


@dataclass
class Row:
    what: str
    line: bytes
    # The node as binkd -d lists it, and the password it shows for it
    # (None: the row is no node line).
    address: str = None
    password: str = None
    # Other secrets the listing must not show, such as a -proxy option's
    # password, which this binkd may not know.
    secrets: list = field(default_factory=list)
    # The binkd at hand may refuse the line (an option of newer builds).
    may_refuse: bool = False


def node(n):
    return f"2:1/{n}@{DOMAIN}"


DEFNODE = "0:0/0@defnode"
REMARK_1024 = b"#" + b"x" * 1023
# A NUL at byte 1020 hides from the listing the rest of its piece of 254
# characters (the lone carriage return before it is dropped), up to byte
# 1270; binkd's second part of 1024 bytes begins at byte 1024.
HIDDEN_START = b"#" + b"x" * 1018 + b"\r\0abc" + b"node 2:1/9 " + b"h" * 260

ROWS = [
    Row("password after the hosts", b"node 2:1/1 host.example Pw01a", node(1), "Pw01a"),
    Row("an option after the hosts", b"node 2:2448/20@fidonet host.example -md Secret3b",
        f"2:2448/20@{DOMAIN}", "Secret3b"),
    Row("options before the address", b"node -md -nr 2:1/2 host.example Pw02a", node(2), "Pw02a"),
    Row("-bw before the address", b"node -bw 10k 2:1/3 host.example Pw03a", node(3), "Pw03a"),
    Row("-pipe before the address", b'node -pipe "nc *H *I" 2:1/4 host.example Pw04a',
        node(4), "Pw04a"),
    Row("options between and after", b"node 2:1/5 host.example -nr Pw05a -md i", node(5),
        "Pw05a"),
    Row("-bw after the hosts", b"node 2:1/6 host.example -bw 10k/20k Pw06a", node(6), "Pw06a"),
    Row("-bw takes a word that begins with '-'", b"node 2:1/7 host.example -bw -md Pw07a",
        node(7), "Pw07a"),
    Row("-pipe quoted after the hosts", b'node 2:1/8 host.example -pipe "ssh -W *H:*I g" Pw08a',
        node(8), "Pw08a"),
    Row("-pipe after the password", b'node 2:1/9 host.example Pw09a -pipe "nc *H *I" h',
        node(9), "Pw09a"),
    Row("options in any letter case", b"node 2:1/10 -PIPE cmd host.example -MD -Bw 5k Pw10a",
        node(10), "Pw10a"),
    Row("in, packet and out passwords", b"node 2:1/11 host.example In11a,Pkt11b,Out11c",
        node(11), "In11a,Pkt11b,Out11c"),
    Row("packet password left out", b"node 2:1/12 host.example In12a,,Out12c", node(12),
        "In12a,In12a,Out12c"),
    Row("hosts '-'", b"node 2:1/13 - Pw13a", node(13), "Pw13a"),
    Row("password '-'", b"node 2:1/14 host.example - -md", node(14), NO_PASSWORD),
    Row("no password", b"node 2:1/15 host.example", node(15), NO_PASSWORD),
    Row("a remark where the password would stand", b"node 2:1/16 host.example #Rem16a",
        node(16), NO_PASSWORD),
    Row("a quoted password with a blank", b'node 2:1/17 host.example "Pass17a Word17b" i',
        node(17), "Pass17a Word17b"),
    Row("a quote inside the password", b'node 2:1/18 host.example Pass18a"Wo18b rd18c" i',
        node(18), "Pass18aWo18b rd18c"),
    Row("an open quote", b'node 2:1/19 host.example "Open19a Quote19b', node(19),
        "Open19a Quote19b"),
    Row("a backslash joins two words", b"node 2:1/20 host.example Pass20a\\ Word20b i",
        node(20), "Pass20a Word20b"),
    Row("a backslash in the hosts", b"node 2:1/21 host\\ x Pw21a", node(21), "Pw21a"),
    Row("an escaped quote", b'node 2:1/22 host.example \\"Pw22a i', node(22), '"Pw22a'),
    Row("an escaped '#'", b"node 2:1/23 host.example \\#Pw23a", node(23), "#Pw23a"),
    Row("a quoted '#'", b'node 2:1/24 host.example ""#Pw24a', node(24), "#Pw24a"),
    Row("a '#' inside a word", b"node 2:1/25 host.example Pw25a#Pw25b #c", node(25),
        "Pw25a#Pw25b"),
    Row("a quoted option", b'node 2:1/26 "-md" host.example Pw26a', node(26), "Pw26a"),
    Row("a quoted dash", b'node 2:1/27 host.example "-"', node(27), NO_PASSWORD),
    Row("a quoted keyword", b'"node" 2:1/28 host.example Pw28a', node(28), "Pw28a"),
    Row("upper-case keyword, tabs", b"NODE\t2:1/29\thost.example\tPw29a", node(29), "Pw29a"),
    Row("a lone carriage return parts words", b"node 2:1/30 host.example\rLoneCr30a i",
        node(30), "LoneCr30a"),
    Row("a form feed does not", b"node 2:1/31 host\fFormFeed31a Pw31b", node(31), "Pw31b"),
    Row("the text ends at a NUL", b"node 2:1/32 host.example Nul32a\0tail", node(32), "Nul32a"),
    Row("an end-of-file mark is a byte of its word", b"node 2:1/33 host.example Eof33a\x1aEof33b",
        node(33), "Eof33a\x1aEof33b"),
    Row("a node line in binkd's second part of a long line",
        REMARK_1024 + b"node 2:1/34 host.example Long34a", node(34), "Long34a"),
    Row("a password past the listing's first piece",
        b'node 2:1/35 -pipe "' + b"c" * 240 + b'" host.example Long35a', node(35), "Long35a"),
    Row("binkd's second part begins where the listing hides",
        HIDDEN_START + b" Hidden36a", node(9), "Hidden36a"),
    Row("defnode with a password", b"defnode -nd * Def37a", DEFNODE, "Def37a"),
    Row("defnode with options after the hosts", b"defnode * -md Def38a -nr", DEFNODE, "Def38a"),
    Row("defnode without a password", b"defnode -md -", DEFNODE, NO_PASSWORD),
    Row("proxy with a password", b"proxy p.example:3128/user/Proxy39a", secrets=["Proxy39a"]),
    Row("proxy for NTLM", b"proxy p.example:3128/user/Proxy40a/myhost/DOM",
        secrets=["Proxy40a"]),
    Row("socks with a password", b"socks s.example:1080/user/Socks41a", secrets=["Socks41a"]),
    Row("quoted proxy", b'proxy "p.example:3128/us er/Proxy42a Pw42b"',
        secrets=["Proxy42a", "Pw42b"]),
    Row("-proxy and a password", b"node 2:1/43 host.example -proxy p.example:3128/u/Prx43a Pw43b",
        node(43), "Pw43b", secrets=["Prx43a"], may_refuse=True),
    Row("-socks before the hosts", b"node 2:1/44 -socks s.example:1080/u/Sck44a host.example Pw44b",
        node(44), "Pw44b", secrets=["Sck44a"], may_refuse=True),
]

NODELIST = (";A nodelist of one node\n"
            "Host,999,Net_999,City,Sysop,-Unpublished-,300,CM,INA:h.example\n")


def binkd_base(work):
    for folder in ("outbound", "inbound", "temp-inbound"):
        os.makedirs(os.path.join(work, folder), exist_ok=True)
    return (f"domain {DOMAIN} {work}/outbound 2\n"
            f"address 2:9999/9999.1@{DOMAIN}\n"
            'sysname "Nodemill test"\n'
            'sysop "Nodemill test"\n'
            'location "Nowhere"\n'
            "nodeinfo 115200,TCP,BINKP\n"
            f"inbound {work}/inbound\n"
            f"temp-inbound {work}/temp-inbound\n").encode()


def binkd_dump(binkd, config, work):
    """(exit status, node address -> text after it, {"proxy": value, "socks": value}, errors)."""
    result = subprocess.run([binkd, "-d", config], cwd=work, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    text = result.stdout.decode("latin-1")
    nodes, values = {}, {}
    section = None
    for line in text.split("\n"):
        if not line[:1].isspace():
            section = line.split(" ", 1)[0]
            match = re.fullmatch(r'(proxy|socks)\s+"(.*)"', line)
            if match:
                values[match.group(1)] = match.group(2)
            continue
        if section == "node" and line.strip():
            address, _, rest = line.strip().partition(" ")
            nodes[address] = rest.lstrip(" ")
    return result.returncode, nodes, values, result.stderr.decode("latin-1")


def shows_password(entry, password):
    """Does binkd's node entry "HOSTS PASSWORD FLAVOUR OBOX IBOX [OPTIONS]"
    show exactly `password`?"""
    options = r"(?: -(?:bw \S+|[a-z0-9]+))*"
    return re.fullmatch(r".+? " + re.escape(password) + r" [icdhf-] \S+ \S+" + options,
                        entry, re.S) is not None


def proxy_password(value):
    parts = value.split("/")
    return parts[2] if len(parts) > 2 else ""


def pieces_of(secret):
    """The pieces of a secret the listing must not show: its runs of letters
    and digits of two or more."""
    return [p for p in re.split(r"[^A-Za-z0-9]+", secret) if len(p) > 1]


def shortened(text, most=160):
    return text if len(text) <= most else text[:most // 2] + " ... " + text[-most // 2:]


def run_listing(program, work, config_name):
    write(os.path.join(work, "nodemill.cfg"),
          "nodelist ./nl/nodelist\nnodescan ibn ina\ndefault_zone 2\n"
          f"binkdconf ./{config_name}\n")
    result = subprocess.run([program, "nodemill.cfg"], cwd=work, stdin=subprocess.DEVNULL,
                            capture_output=True, timeout=60)
    return result.returncode, result.stdout.decode("latin-1")


def check_row(row, binkd, program, work, base):
    problems = []
    config = os.path.join(work, "binkd.cfg")
    with open(config, "wb") as f:
        f.write(base + row.line + b"\n")
    status, nodes, values, errors = binkd_dump(binkd, config, work)
    secrets = list(row.secrets)
    if status != 0:
        if not (row.may_refuse and "unknown option" in errors):
            problems.append(f"binkd refused the line (exit status {status}): {errors.strip()}")
    elif row.address is not None:
        entry = nodes.get(row.address)
        if entry is None:
            problems.append(f"binkd lists no node {row.address}: {sorted(nodes)}")
        elif not shows_password(entry, row.password):
            problems.append(f"binkd shows {entry!r}, the table says password {row.password!r}")
        elif row.password != NO_PASSWORD:
            secrets.append(row.password)
    for name, value in values.items():
        if proxy_password(value):
            secrets.append(proxy_password(value))

    status, listing = run_listing(program, work, "binkd.cfg")
    if status != 0:
        problems.append(f"Nodemill ended with exit status {status}")
    for secret in secrets:
        for piece in pieces_of(secret):
            if piece in listing:
                problems.append(f"the listing shows {piece!r} of the secret {secret!r}")
    if row.password == NO_PASSWORD and not row.secrets and row.line.isascii() and \
            b"\r" not in row.line and row.line.decode() + "\n" not in listing:
        problems.append("the listing changed a line without a password")
    if not problems and secrets and "********" not in listing:
        problems.append("the listing shows no mask")
    return problems, listing


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the working directory")
    opts = parser.parse_args()

    binkd = require_binkd()

    program = os.path.abspath(opts.program)
    work = tempfile.mkdtemp(prefix="nm-binkd-mask-")
    try:
        os.makedirs(os.path.join(work, "nl"))
        write(os.path.join(work, "nl", "nodelist.045"), with_check_value(NODELIST))
        base = binkd_base(work)
        failed = 0
        for row in ROWS:
            problems, listing = check_row(row, binkd, program, work, base)
            if problems:
                failed += 1
                print(f"FAILED: {row.what}: {shortened(repr(row.line))}")
                for problem in problems:
                    print(f"  {problem}")
                print("  listing:\n" + "".join(f"    {shortened(repr(line))}\n" for line in
                                              listing.splitlines(keepends=True)))
        print(f"lines of the table: {len(ROWS)}, masked as binkd reads them: {len(ROWS) - failed}")
        if failed:
            opts.keep = True
        return 1 if failed else 0
    finally:
        if opts.keep:
            print(f"working directory kept: {work}")
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
