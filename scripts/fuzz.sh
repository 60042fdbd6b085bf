#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with clang (the preset fuzz, in
# build-fuzz) and runs each for a bounded time, all at once, from
# the committed seed corpus and a fixed seed. Any crash, leak, timeout or
# sanitizer report fails the script; the input that caused it is kept as
# BUILD/artifacts/TARGET-crash-... and the target's log is printed.
#   NODEMILL_FUZZ_SECONDS  seconds per target (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${NODEMILL_FUZZ_SECONDS:-60}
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
declare -A pids
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  scratch="$build/corpus/$target"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  "$build/fuzz/fuzz_$target" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=8192 -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
    "$scratch" "$root/fuzz/corpus/$target" >"$build/logs/$target.log" 2>&1 &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" | grep -o '[0-9]*$' || true)
    echo "fuzz_$target: clean after ${seconds} s, ${runs:-?} inputs"
  else
    echo "fuzz_$target: FAILED (log: $build/logs/$target.log)"
    tail -n 60 "$build/logs/$target.log"
    failed=1
  fi
done
exit $failed
