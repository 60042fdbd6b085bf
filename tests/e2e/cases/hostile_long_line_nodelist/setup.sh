# One line of 10 MiB (10,485,760 bytes before its line feed) between good
# lines. It arrives in pieces of 254 characters, each counted as an entry;
# none carries a flag, and the good line after it is read as usual.
python3 - <<'PY'
long_line = (b"Long_Field," * (10 * 1024 * 1024 // 11 + 1))[:10 * 1024 * 1024]
open("nodelist.045", "wb").write(
    b"Host,999,Net_999,City,Ann_Smith,-Unpublished-,300,CM,INA:gate.host.example\r\n"
    + long_line + b"\r\n"
    + b",123,Some_BBS,Town,Jane_Doe,-Unpublished-,300,CM,IBN:bbs.host.example\r\n\x1a")
PY
