# No write permission for anyone: read-only on Windows.
chmod a-w nodes.inc
