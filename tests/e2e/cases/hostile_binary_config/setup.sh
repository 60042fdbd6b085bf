# The configuration: 16 KiB of deterministic garbage without 0x1A (which
# would end the reading), then the real keyword lines, then more garbage.
python3 - <<'PY'
state = 777
def garbage(n):
    global state
    out = bytearray()
    while len(out) < n:
        state = (state * 1103515245 + 12345) % 2**31
        b = state >> 16 & 0xFF
        if b != 0x1A:
            out.append(b)
    return bytes(out)
keywords = (b"\nnodelist ./nodelist\nnodescan ibn ina\ndomainname @fidonet\n"
            b"binkdout ./nodes.inc\nitrackroutingfile ./routes.txt\ndefault_zone 2\n")
open("nodemill.cfg", "wb").write(garbage(16384) + keywords + garbage(4096))
PY
