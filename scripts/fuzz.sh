#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang (the preset fuzz, in
# build-fuzz) and runs each for a bounded time, all at once, from the
# committed seed corpus. Each target runs once per seed, one seed after the
# other, each for an equal share of its time and each going on from what
# the earlier found: the fixed seed 1, which finds again what the last run
# found, and a seed drawn for this run, so that runs over the days try
# other paths. Any crash, leak, timeout or sanitizer report fails the
# script; the report names the seed, the input that caused it is kept as
# BUILD/artifacts/TARGET-crash-... and the target's log is printed.
#   NODEMILL_FUZZ_SECONDS  seconds per target, all seeds together (default 60)
#   NODEMILL_FUZZ_SEEDS    the seeds, blank-separated (default: 1 and one drawn)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${NODEMILL_FUZZ_SECONDS:-60}
read -r -a seeds <<<"${NODEMILL_FUZZ_SEEDS:-1 $((RANDOM * 32768 + RANDOM + 2))}"
share=$((seconds / ${#seeds[@]} > 0 ? seconds / ${#seeds[@]} : 1))
build=$root/build-fuzz
targets=(config_reader nodelist_scanner host_extraction binkp_hosts secret_mask output_file
  zip_archive nodelist_check nodediff)

# Warnings are policed by the native build; the preset keeps clang's own
# extra warnings from stopping the fuzzing.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
mkdir -p "$build/artifacts" "$build/logs"
echo "seeds: ${seeds[*]}, ${share} s each"

# One target, seed after seed, into its log; stops at the first failure,
# whose seed it leaves in TARGET.failed_seed.
fuzz_target() {
  local target=$1 log="$build/logs/$1.log" seed
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  local scratch="$build/corpus/$target"
  rm -rf "$scratch" "$build/logs/$target.failed_seed"
  mkdir -p "$scratch"
  : >"$log"
  for seed in "${seeds[@]}"; do
    echo "== seed $seed" >>"$log"
    if ! "$build/fuzz/fuzz_$target" -seed="$seed" -max_total_time="$share" -timeout=10 \
      -rss_limit_mb=2048 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$build/artifacts/$target-" \
      "$scratch" "$root/fuzz/corpus/$target" >>"$log" 2>&1; then
      echo "$seed" >"$build/logs/$target.failed_seed"
      return 1
    fi
  done
}

declare -A pids
for target in "${targets[@]}"; do
  fuzz_target "$target" &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" |
      grep -o '[0-9]*$' | awk '{ n += $1 } END { if (NR) print n }' || true)
    echo "fuzz_$target: clean after ${seconds} s, ${runs:-?} inputs"
  else
    echo "fuzz_$target: FAILED with seed $(cat "$build/logs/$target.failed_seed" 2>/dev/null || echo ?)" \
      "(log: $build/logs/$target.log)"
    tail -n 60 "$build/logs/$target.log"
    failed=1
  fi
done
exit $failed
