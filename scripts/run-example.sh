#!/usr/bin/env bash
# Builds Nodemill and runs it on the bundled example. The example's files
# are copied into build/example, and everything the run writes lands there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S "$root" -B "$root/build" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target Nodemill >/dev/null
rm -rf "$root/build/example"
cp -R "$root/examples/run" "$root/build/example"
cd "$root/build/example"
set +e
"$root/build/Nodemill" nodemill.cfg
status=$?
set -e
echo
echo "-- exit status $status; files written in build/example:"
for f in nodes.inc routes.txt; do
  echo "-- $f"
  cat "$f"
done
exit $status
