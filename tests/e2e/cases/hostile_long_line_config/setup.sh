# One line of 10 MiB without any keyword among the keyword lines of the
# configuration: its pieces are tested one by one and ignored, and the
# keyword lines after it are read as usual.
python3 - <<'PY'
open("nodemill.cfg", "wb").write(
    b"nodelist ./nodelist\nnodescan ibn ina\n"
    + b"x" * (10 * 1024 * 1024) + b"\n"
    + b"domainname @fidonet\nbinkdout ./nodes.inc\nitrackroutingfile ./routes.txt\n"
    + b"default_zone 2\n")
PY
