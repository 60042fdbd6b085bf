#!/usr/bin/env bash
# Benchmark: times a full Nodemill run (node-line file and routing file)
# against `grep -c -i -e ,ibn -e ,ina FILE` and `wc -l FILE` on the same
# file, as medians of runs taken side by side, and measures Nodemill's peak
# memory, on nodelists of two kinds and two sizes:
# - generated: made up by bench/gen_nodelist.py (seed 1), about a third of
#   the entries flagged;
# - real-structured: a real nodelist repeated with its zones and nets
#   renumbered (bench/repeat_nodelist.py), nearly half of them flagged;
# - repeating: the same real nodelist repeated with only its Host lines
#   renumbered (bench/repeat_nodelist.py --hosts-only), so that its Zone and
#   Region entries, and the nodes right under them, repeat their addresses.
# On the 1,000,000-line files the binkp host mode (binkdhosts fts5001) and
# a run held to one processor (taskset -c 0) are timed beside them.
#
# Where the time of a real run goes: the real nodelist itself, a
# real-structured list of 33,000 lines (the size of the largest FidoNet
# nodelist ever, 1996) and an empty nodelist, whose run is the fixed cost
# of every run (the process, the configuration, the locator, the temporary
# files, the flushes to disk and the renames).
#
# usage: bench/run.sh [NODELIST]
#
# The real-structured files are made from NODELIST, or without it from
# ../shared/realdata/NODELIST.122 beside the checkout; when neither is
# there, they and the real nodelist's own figures are skipped with a note.
# All files are made in a temporary folder at benchmark time.
#
# Environment: RUNS (timed runs per command and round, default 1), ROUNDS
# (rounds of all commands one after another, default 30; the medians are
# taken over all rounds, so that a passing change of the machine's load
# meets all commands alike: on a shared machine a run's time drifts by a
# fifth within a minute, and commands timed one after another in blocks of
# ten gave ratios that moved by as much), SIZES (line counts, default
# "100000 1000000"), KEEP=1 keeps the temporary folder.
#
# Targets, checked on each nodelist of 1,000,000 lines: a full run within
# 1.0x grep's time (the aim, 0.5x, is reported), 1,000,000 lines within 12x
# the time of 100,000 of the same kind, the binkp host mode within 1.5x the
# usual mode's time and 4 MB plus 100 bytes per node line it writes, the
# run held to one processor within 1.1x the free one; and peak memory at
# most 16 MB on every nodelist in the usual mode. Exits with status 3 when a target is missed, after printing
# every figure; with status 1 when a run fails or its output is incomplete.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
runs=${RUNS:-1}
rounds=${ROUNDS:-30}
sizes=${SIZES:-"100000 1000000"}
build="$root/build-bench"

for tool in hyperfine /usr/bin/time python3 cmake grep wc taskset; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench: $tool is missing (Debian packages: hyperfine, time, python3, cmake, util-linux)" >&2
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
# (a year the locator searches), and configurations that write both output
# files into the folder, in the usual mode and in the binkp host mode.
cases=()
prepare_case() {  # makes the folder of case $1 and its configurations
  local dir="$work/$1"
  mkdir "$dir"
  cat >"$dir/nodemill.cfg" <<EOF
nodelist $dir/nodelist
nodescan ibn ina
domainname @fidonet
binkdout $dir/nodes.inc
itrackroutingfile $dir/routes.txt
EOF
  { cat "$dir/nodemill.cfg"; echo "binkdhosts fts5001"; } >"$dir/binkp.cfg"
  cases+=("$1")
}

prepare_case "empty-0"
: >"$work/empty-0/nodelist.122"
# An empty list carries no check value, which a run refuses unless told
# not to compare it.
echo "crccheck off" >>"$work/empty-0/nodemill.cfg"
if [ -n "$real_source" ]; then
  # (No case name may hold a keyword of the configuration, as its paths do.)
  prepare_case "realfile-$(wc -l <"$real_source")"
  cp "$real_source" "$work/${cases[-1]}/nodelist.122"
  echo "== repeating $real_source to 33000 lines"
  prepare_case "real-33000"
  python3 "$root/bench/repeat_nodelist.py" "$real_source" 33000 "$work/real-33000/nodelist.122"
fi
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
  for lines in $sizes; do
    echo "== repeating $real_source to $lines lines, only its Host lines renumbered"
    prepare_case "repeating-$lines"
    python3 "$root/bench/repeat_nodelist.py" --hosts-only "$real_source" "$lines" \
      "$work/repeating-$lines/nodelist.122"
  done
else
  echo "bench: no real nodelist given and none at ../shared/realdata/NODELIST.122;"
  echo "       the real nodelist, the real-structured and the repeating nodelists are skipped"
fi
for name in "${cases[@]}"; do
  touch "$work/$name/nodelist.122"
done

# Runs Nodemill on case $1 with configuration $2 once and checks that the
# run is complete.
checked_run() {
  local dir="$work/$1"
  local status=0
  "$nodemill" "$dir/$2" >"$dir/stdout.txt" 2>"$dir/stderr.txt" || status=$?
  if [ "$status" -ne 0 ] ||
    ! python3 "$root/bench/check_run.py" "$dir/nodelist.122" "$dir/stdout.txt" \
      "$dir/stderr.txt" "$dir/nodes.inc" "$dir/routes.txt"; then
    echo "bench: the run on $1 ($2) failed or is incomplete (exit status $status):" >&2
    cat "$dir/stdout.txt" >&2
    echo >&2
    cat "$dir/stderr.txt" >&2
    exit 1
  fi
}

# The largest resident set of three runs of Nodemill on case $1 with
# configuration $2, in kB.
peak_memory() {
  local dir="$work/$1"
  local peak_kb=0
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$dir/time.txt" "$nodemill" "$dir/$2" >/dev/null
    kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$dir/time.txt")
    [ "$kb" -gt "$peak_kb" ] && peak_kb=$kb
  done
  echo "$peak_kb"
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
  # The binkp host mode and the run held to one processor, on the large
  # files only; each command's position in the timing is fixed.
  commands=("$nodemill $dir/nodemill.cfg" "grep -c -i -e ,ibn -e ,ina $list" "wc -l $list")
  binkp_kb=0
  binkp_lines=0
  if [ "$lines" -ge 1000000 ]; then
    checked_run "$name" binkp.cfg
    binkp_lines=$(wc -l <"$dir/nodes.inc")
    binkp_kb=$(peak_memory "$name" binkp.cfg)
    commands+=("$nodemill $dir/binkp.cfg" "taskset -c 0 $nodemill $dir/nodemill.cfg")
  fi
  if [ "$lines" -gt 0 ]; then
    checked_run "$name" nodemill.cfg
  elif ! "$nodemill" "$dir/nodemill.cfg" >"$dir/stdout.txt" 2>&1; then
    echo "bench: the run on the empty nodelist failed:" >&2
    cat "$dir/stdout.txt" >&2
    exit 1
  fi
  cp "$dir/nodes.inc" "$dir/nodes.first"
  cp "$dir/routes.txt" "$dir/routes.first"
  tail -n 4 "$dir/stdout.txt"
  echo
  # Output into a pipe, not /dev/null: GNU grep stops at the first match
  # when it sees that its output is discarded. A command that fails stops
  # hyperfine, and so the benchmark; its warnings about outliers, which a
  # shared machine gives often, are not shown. grep finds no line in the
  # empty file and exits with status 1, which is allowed there.
  for round in $(seq "$rounds"); do
    if ! hyperfine -N --style none --output=pipe --warmup 2 --runs "$runs" \
      $([ "$lines" -gt 0 ] || echo --ignore-failure) \
      --export-json "$dir/times-$round.json" "${commands[@]}" \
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
  peak_kb=$(peak_memory "$name" nodemill.cfg)
  medians=$(python3 - "$dir" "$rounds" "${#commands[@]}" <<'EOF'
import json, statistics, sys
folder, rounds, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
times = [[] for _ in range(5)]
for r in range(1, rounds + 1):
    for k, result in enumerate(json.load(open("%s/times-%d.json" % (folder, r)))["results"]):
        times[k].extend(result["times"])
print(" ".join("%.6f" % (statistics.median(t) if t else 0) for t in times))
EOF
  )
  echo "$name $lines $bytes $medians $peak_kb $binkp_kb $binkp_lines" >>"$results"
done
echo "== load after: $(uptime)"

echo
python3 - "$results" "$runs" "$rounds" <<'EOF'
import sys
rows = [line.split() for line in open(sys.argv[1])]
runs, rounds = int(sys.argv[2]), int(sys.argv[3])
mb = 1024 * 1024
missed = []
print("medians of %d runs each (%d rounds of %d)" % (runs * rounds, rounds, runs))
print("%-17s %9s %6s %9s %9s %9s %7s %7s %8s" % (
    "nodelist", "lines", "MB", "Nodemill", "grep", "wc -l", "/grep", "/wc", "peak MB"))
times = {}
large = []
empty_s = None
for (name, lines, size, nodemill_s, grep_s, wc_s, binkp_s, pinned_s, peak_kb, binkp_kb,
     binkp_lines) in rows:
    lines, size, peak, binkp_peak = int(lines), int(size), int(peak_kb) * 1024, int(binkp_kb) * 1024
    nodemill_s, grep_s, wc_s = float(nodemill_s), float(grep_s), float(wc_s)
    kind = name.rsplit("-", 1)[0]
    times[(kind, lines)] = nodemill_s
    if lines == 0:
        empty_s = nodemill_s
        print("%-17s %9d %6.1f %8.4fs %9s %9s %7s %7s %8.1f" % (
            name, lines, size / mb, nodemill_s, "-", "-", "-", "-", peak / mb))
    else:
        ratio = nodemill_s / grep_s
        print("%-17s %9d %6.1f %8.4fs %8.4fs %8.4fs %6.2fx %6.1fx %8.1f" % (
            name, lines, size / mb, nodemill_s, grep_s, wc_s, ratio, nodemill_s / wc_s, peak / mb))
        if lines >= 1000000:
            large.append((name, nodemill_s, float(binkp_s), float(pinned_s), binkp_peak,
                          int(binkp_lines)))
            if ratio > 1.0:
                missed.append("%s: %.2fx grep's time (target at most 1.0x, aim 0.5x)" % (name, ratio))
            elif ratio > 0.5:
                print("  %s: within grep's time, not yet at the aim of 0.5x" % name)
    if peak > 16 * mb:
        missed.append("%s: peak memory %.1f MB (target at most 16 MB)" % (name, peak / mb))
print()
if empty_s is not None:
    for (kind, lines), t in sorted(times.items(), key=lambda item: item[0][1]):
        if 0 < lines <= 100000:
            print("%s, %d lines: %.4fs, of which %.4fs (%.0f%%) the fixed cost of an empty run" % (
                kind, lines, t, empty_s, 100 * empty_s / t))
    print()
for name, usual_s, binkp_s, pinned_s, binkp_peak, binkp_lines in large:
    allowed = 4 * mb + 100 * binkp_lines
    print("%s: binkp host mode %.4fs, %.2fx the usual mode's time (target at most 1.5x), "
          "peak memory %.1f MB for %d node lines (target at most 4 MB + 100 bytes a line, "
          "%.1f MB)" % (name, binkp_s, binkp_s / usual_s, binkp_peak / mb, binkp_lines,
                        allowed / mb))
    if binkp_s / usual_s > 1.5:
        missed.append("%s: binkp host mode %.2fx the usual mode's time (target at most 1.5x)" % (
            name, binkp_s / usual_s))
    if binkp_peak > allowed:
        missed.append("%s: binkp host mode peak memory %.1f MB (target at most %.1f MB)" % (
            name, binkp_peak / mb, allowed / mb))
    print("%s: held to one processor (taskset -c 0) %.4fs, %.2fx the free run (target at most 1.1x)" % (
        name, pinned_s, pinned_s / usual_s))
    if pinned_s / usual_s > 1.1:
        missed.append("%s: held to one processor %.2fx the free run's time (target at most 1.1x)" % (
            name, pinned_s / usual_s))
print()
for kind in sorted({kind for kind, _ in times}):
    small, big = times.get((kind, 100000)), times.get((kind, 1000000))
    if small and big:
        growth = big / small
        print("%s, 100,000 -> 1,000,000 lines: %.2fx the time (target at most 12x)" % (
            kind, growth))
        if growth > 12:
            missed.append("%s: time grows %.2fx from 100,000 to 1,000,000 lines" % (kind, growth))
if not any(kind == "real" for kind, _ in times):
    print("no real-structured nodelists: their targets were not checked")
if not large:
    print("no 1,000,000-line nodelists: only the memory target was checked")
for m in missed:
    print("TARGET MISSED: " + m)
if rows and not missed:
    print("all targets checked are met")
sys.exit(3 if missed else 0)
EOF
