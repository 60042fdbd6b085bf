# A few good lines, then 64 KiB of deterministic garbage that holds every
# byte value (0x1A and NUL included), so reading ends wherever the text
# rules say. Its first line is no header with a check value: the list is
# scanned to its end, then refused, and the output files are kept.
python3 - <<'PY'
state = 12345
garbage = bytearray()
for _ in range(65536):
    state = (state * 1103515245 + 12345) % 2**31
    garbage.append(state >> 16 & 0xFF)
good = (b"Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\r\n"
        b",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\n")
open("nodelist.045", "wb").write(good + bytes(garbage))
PY
