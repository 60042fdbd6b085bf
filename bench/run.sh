#!/usr/bin/env bash
# Benchmark: times a full Nodemill run (node-line file and routing file)
# against `grep -c -i -e ,ibn -e ,ina FILE`, the floor of one scan of the
# same file, as medians of several runs, and measures Nodemill's peak memory.
#
# usage: bench/run.sh [NODELIST...]
#
# Without arguments it generates nodelists of 100,000 and 1,000,000 lines
# (bench/gen_nodelist.py, seed 1). With arguments it benchmarks the given
# nodelists instead; each is copied into the temporary folder first.
#
# Environment: RUNS (timed runs per command, default 10), SIZES (line counts
# to generate, default "100000 1000000"), KEEP=1 keeps the temporary folder.
#
# Targets, checked on every nodelist of at least 1,000,000 lines: a full run
# within 2x grep's time, 1,000,000 lines within 12x the time of 100,000
# (generated lists only), peak memory at most twice the nodelist's size plus
# 16 MB (every list). Exits with status 3 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${RUNS:-10}
sizes=${SIZES:-"100000 1000000"}
build="$root/build-bench"

for tool in hyperfine /usr/bin/time python3 cmake; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench: $tool is missing (Debian packages: hyperfine, time, python3, cmake)" >&2
    exit 1
  fi
done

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

if [ $# -eq 0 ]; then
  for lines in $sizes; do
    echo "== generating $lines lines"
    prepare_case "gen-$lines"
    python3 "$root/bench/gen_nodelist.py" "$lines" "$work/gen-$lines/nodelist.122"
  done
else
  i=0
  for path in "$@"; do
    i=$((i + 1))
    prepare_case "given-$i"
    cp "$path" "$work/given-$i/nodelist.122"
  done
fi
for name in "${cases[@]}"; do
  touch "$work/$name/nodelist.122"
done

median() {  # median of the runs of command number $2 in hyperfine's JSON $1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][int(sys.argv[2])]["median"])' "$1" "$2"
}

results="$work/results.txt"
: >"$results"
for name in "${cases[@]}"; do
  dir="$work/$name"
  list="$dir/nodelist.122"
  lines=$(wc -l <"$list")
  bytes=$(wc -c <"$list")
  echo "== $name: $lines lines, $bytes bytes"
  if ! "$nodemill" "$dir/nodemill.cfg" >"$dir/stdout.txt" 2>"$dir/stderr.txt"; then
    echo "bench: Nodemill failed on $name:" >&2
    cat "$dir/stdout.txt" "$dir/stderr.txt" >&2
    exit 1
  fi
  tail -n 4 "$dir/stdout.txt"; echo
  # Output into a pipe, not /dev/null: GNU grep stops at the first match
  # when it sees that its output is discarded.
  hyperfine -N --style none --output=pipe --warmup 2 --runs "$runs" -i \
    --export-json "$dir/times.json" "grep -c -i -e ,ibn -e ,ina $list" "$nodemill $dir/nodemill.cfg" >/dev/null
  grep_s=$(median "$dir/times.json" 0)
  nodemill_s=$(median "$dir/times.json" 1)
  peak_kb=0
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$dir/time.txt" "$nodemill" "$dir/nodemill.cfg" >/dev/null
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
    [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
  done
  echo "$name $lines $bytes $grep_s $nodemill_s $peak_kb" >>"$results"
done

echo
python3 - "$results" <<'EOF'
import sys
rows = [line.split() for line in open(sys.argv[1])]
missed = []
print("%-14s %9s %8s %9s %11s %7s %9s %9s" % (
    "nodelist", "lines", "MB", "grep s", "Nodemill s", "ratio", "peak MB", "limit MB"))
times = {}
for name, lines, size, grep_s, nodemill_s, peak_kb in rows:
    lines, size, peak = int(lines), int(size), int(peak_kb) * 1024
    grep_s, nodemill_s = float(grep_s), float(nodemill_s)
    ratio = nodemill_s / grep_s
    limit = 2 * size + 16 * 1024 * 1024
    times[lines] = (name, nodemill_s)
    mb = 1024 * 1024
    print("%-14s %9d %8.1f %9.4f %11.4f %6.2fx %9.1f %9.1f" % (
        name, lines, size / mb, grep_s, nodemill_s, ratio, peak / mb, limit / mb))
    if lines >= 1000000 and ratio > 2:
        missed.append("%s: %.2fx grep's time (target at most 2x)" % (name, ratio))
    if peak > limit:
        missed.append("%s: peak memory %.1f MB over %.1f MB" % (name, peak / mb, limit / mb))
small, large = times.get(100000), times.get(1000000)
if small and large and small[0].startswith("gen") and large[0].startswith("gen"):
    growth = large[1] / small[1]
    print("1,000,000 / 100,000 lines: %.2fx the time (target at most 12x)" % growth)
    if growth > 12:
        missed.append("time grows %.2fx from 100,000 to 1,000,000 lines" % growth)
for m in missed:
    print("TARGET MISSED: " + m)
if rows and not missed:
    print("all targets met")
sys.exit(3 if missed else 0)
EOF
