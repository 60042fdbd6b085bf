#!/usr/bin/env bash
# Benchmark: times a full Nodemill run (node-line file and routing file)
# against `grep -c -i -e ,ibn -e ,ina FILE` and `wc -l FILE` on the same
# file, as medians of runs taken side by side, and measures Nodemill's peak
# memory, on nodelists of two kinds and two sizes:
# - generated: made up by bench/gen_nodelist.py (seed 1), about a third of
#   the entries flagged;
# - real-structured: a real nodelist repeated with its zones and nets
#   renumbered (bench/repeat_nodelist.py), nearly half of them flagged.
#
# usage: bench/run.sh [NODELIST]
#
# The real-structured files are made from NODELIST, or without it from
# ../shared/realdata/NODELIST.122 beside the checkout; when neither is
# there, they are skipped with a note. All files are made in a temporary
# folder at benchmark time.
#
# Environment: RUNS (timed runs per command and round, default 10), ROUNDS
# (rounds of all three commands one after another, default 3; the medians
# are taken over all rounds, so that a passing change of the machine's load
# meets all three alike), SIZES (line counts, default "100000 1000000"),
# KEEP=1 keeps the temporary folder.
#
# Targets, checked on each nodelist of 1,000,000 lines: a full run within
# 1.0x grep's time (the aim, 0.5x, is reported), 1,000,000 lines within 12x
# the time of 100,000 of the same kind, and peak memory at most 16 MB on
# every nodelist. Exits with status 3 when a target is missed, after
# printing every figure; with status 1 when a run fails or its output is
# incomplete.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${RUNS:-10}
rounds=${ROUNDS:-3}
sizes=${SIZES:-"100000 1000000"}
build="$root/build-bench"

for tool in hyperfine /usr/bin/time python3 cmake grep wc; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench: $tool is missing (Debian packages: hyperfine, time, python3, cmake)" >&2
    exit 1
  fi
done

if [ $# -gt 1 ]; then
  echo "usage: bench/run.sh [NODELIST]" >&2
  exit 1
fi
real_source=""
if [ $# -eq 1 ]; then
  if [ ! -f "$1" ] || [ ! -r "$1" ]; then
    echo "bench: $1 is no readable file" >&2
    exit 1
  fi
  real_source=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
elif [ -f "$root/../shared/realdata/NODELIST.122" ]; then
  real_source=$(cd "$root/../shared/realdata" && pwd)/NODELIST.122
fi

echo "== Release build in $build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target Nodemill >/dev/null
nodemill="$build/Nodemill"

# Configured paths are read lowercased and end at the first blank, so the
# work folder gets a lowercase name without blanks.
work="${TMPDIR:-/tmp}/nodemill-bench-$$"
case "$work" in
  *[[:upper:][:space:]]*) work="/tmp/nodemill-bench-$$" ;;
esac
mkdir "$work"
if [ "${KEEP:-0}" = 1 ]; then
  echo "(keeping $work)"
else
  trap 'rm -rf "$work"' EXIT
fi

# Each case: a folder with the nodelist as nodelist.122, last written now
# (a year the locator searches), and a configuration that writes both
# output files into the folder.
cases=()
prepare_case() {  # makes the folder of case $1 and its configuration
  local dir="$work/$1"
  mkdir "$dir"
  cat >"$dir/nodemill.cfg" <<EOF
nodelist $dir/nodelist
nodescan ibn ina
domainname @fidonet
binkdout $dir/nodes.inc
itrackroutingfile $dir/routes.txt
EOF
  cases+=("$1")
}

for lines in $sizes; do
  echo "== generating $lines lines"
  prepare_case "generated-$lines"
  python3 "$root/bench/gen_nodelist.py" "$lines" "$work/generated-$lines/nodelist.122"
done
if [ -n "$real_source" ]; then
  for lines in $sizes; do
    echo "== repeating $real_source to $lines lines"
    prepare_case "real-$lines"
    python3 "$root/bench/repeat_nodelist.py" "$real_source" "$lines" "$work/real-$lines/nodelist.122"
  done
else
  echo "bench: no real nodelist given and none at ../shared/realdata/NODELIST.122;"
  echo "       the real-structured nodelists are skipped"
fi
for name in "${cases[@]}"; do
  touch "$work/$name/nodelist.122"
done

# Runs Nodemill on case $1 once and checks that the run is complete.
checked_run() {
  local dir="$work/$1"
  local status=0
  "$nodemill" "$dir/nodemill.cfg" >"$dir/stdout.txt" 2>"$dir/stderr.txt" || status=$?
  if [ "$status" -ne 0 ] ||
    ! python3 "$root/bench/check_run.py" "$dir/nodelist.122" "$dir/stdout.txt" \
      "$dir/stderr.txt" "$dir/nodes.inc" "$dir/routes.txt"; then
    echo "bench: the run on $1 failed or is incomplete (exit status $status):" >&2
    cat "$dir/stdout.txt" >&2
    echo >&2
    cat "$dir/stderr.txt" >&2
    exit 1
  fi
}

echo "== load before: $(uptime)"
results="$work/results.txt"
: >"$results"
for name in "${cases[@]}"; do
  dir="$work/$name"
  list="$dir/nodelist.122"
  lines=$(wc -l <"$list")
  bytes=$(wc -c <"$list")
  echo "== $name: $lines lines, $bytes bytes"
  checked_run "$name"
  cp "$dir/nodes.inc" "$dir/nodes.first"
  cp "$dir/routes.txt" "$dir/routes.first"
  tail -n 4 "$dir/stdout.txt"
  echo
  # Output into a pipe, not /dev/null: GNU grep stops at the first match
  # when it sees that its output is discarded. A command that fails stops
  # hyperfine, and so the benchmark; its warnings about outliers, which a
  # shared machine gives often, are not shown.
  for round in $(seq "$rounds"); do
    if ! hyperfine -N --style none --output=pipe --warmup 2 --runs "$runs" \
      --export-json "$dir/times-$round.json" \
      "$nodemill $dir/nodemill.cfg" "grep -c -i -e ,ibn -e ,ina $list" "wc -l $list" \
      >/dev/null 2>"$dir/hyperfine.txt"; then
      echo "bench: hyperfine failed on $name:" >&2
      cat "$dir/hyperfine.txt" >&2
      exit 1
    fi
  done
  # The files of the last timed run are those of the checked one.
  if ! cmp -s "$dir/nodes.inc" "$dir/nodes.first" || ! cmp -s "$dir/routes.txt" "$dir/routes.first"; then
    echo "bench: the timed runs on $name wrote other files than the checked run" >&2
    exit 1
  fi
  peak_kb=0
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$dir/time.txt" "$nodemill" "$dir/nodemill.cfg" >/dev/null
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
    [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
  done
  medians=$(python3 - "$dir" "$rounds" <<'EOF'
import json, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
times = [[], [], []]
for r in range(1, rounds + 1):
    for k, result in enumerate(json.load(open("%s/times-%d.json" % (folder, r)))["results"]):
        times[k].extend(result["times"])
print(" ".join("%.6f" % statistics.median(t) for t in times))
EOF
  )
  echo "$name $lines $bytes $medians $peak_kb" >>"$results"
done
echo "== load after: $(uptime)"

echo
python3 - "$results" "$runs" "$rounds" <<'EOF'
import sys
rows = [line.split() for line in open(sys.argv[1])]
runs, rounds = int(sys.argv[2]), int(sys.argv[3])
mb = 1024 * 1024
peak_limit = 16 * mb
missed = []
print("medians of %d runs each (%d rounds of %d)" % (runs * rounds, rounds, runs))
print("%-17s %9s %6s %9s %9s %9s %7s %7s %8s" % (
    "nodelist", "lines", "MB", "Nodemill", "grep", "wc -l", "/grep", "/wc", "peak MB"))
times = {}
for name, lines, size, nodemill_s, grep_s, wc_s, peak_kb in rows:
    lines, size, peak = int(lines), int(size), int(peak_kb) * 1024
    nodemill_s, grep_s, wc_s = float(nodemill_s), float(grep_s), float(wc_s)
    kind = name.rsplit("-", 1)[0]
    times[(kind, lines)] = nodemill_s
    ratio = nodemill_s / grep_s
    print("%-17s %9d %6.1f %8.4fs %8.4fs %8.4fs %6.2fx %6.1fx %8.1f" % (
        name, lines, size / mb, nodemill_s, grep_s, wc_s, ratio, nodemill_s / wc_s, peak / mb))
    if lines == 1000000:
        if ratio > 1.0:
            missed.append("%s: %.2fx grep's time (target at most 1.0x, aim 0.5x)" % (name, ratio))
        elif ratio > 0.5:
            print("  %s: within grep's time, not yet at the aim of 0.5x" % name)
    if peak > peak_limit:
        missed.append("%s: peak memory %.1f MB (target at most 16 MB)" % (name, peak / mb))
print()
for kind in sorted({kind for kind, _ in times}):
    small, large = times.get((kind, 100000)), times.get((kind, 1000000))
    if small and large:
        growth = large / small
        print("%s, 100,000 -> 1,000,000 lines: %.2fx the time (target at most 12x)" % (
            kind, growth))
        if growth > 12:
            missed.append("%s: time grows %.2fx from 100,000 to 1,000,000 lines" % (kind, growth))
if not any(kind == "real" for kind, _ in times):
    print("no real-structured nodelists: their targets were not checked")
if not any(lines == 1000000 for _, lines in times):
    print("no 1,000,000-line nodelists: only the memory target was checked")
for m in missed:
    print("TARGET MISSED: " + m)
if rows and not missed:
    print("all targets checked are met")
sys.exit(3 if missed else 0)
EOF
