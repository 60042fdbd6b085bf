#!/usr/bin/env bash
# Builds Nodemill and runs every test: the native build with warnings as
# errors, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# a bounded run of every fuzz target (scripts/fuzz.sh), then Nodemill.exe for
# 32-bit Windows with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

build_and_test() {
  local dir=$1; shift
  cmake -S "$root" -B "$root/$dir" -DNODEMILL_WERROR=ON -DNODEMILL_BUILD_TESTS=ON "$@"
  cmake --build "$root/$dir" -j "$jobs"
  ctest --test-dir "$root/$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== native build and tests"
build_and_test build
echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# Unit and end-to-end tests alike run the sanitized code. Any report ends
# the process with an abort, which fails the test; an end-to-end case also
# compares standard error, where the report goes.
(
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
  build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNODEMILL_SANITIZE=ON
)
echo "== Fuzzing: every libFuzzer target for a bounded time (NODEMILL_FUZZ_SECONDS)"
"$root/scripts/fuzz.sh"
echo "== Windows: Nodemill.exe cross-built with mingw-w64, tested under Wine"
windows_build_and_test() {
  local dir=build-win32
  cmake -S "$root" -B "$root/$dir" -DNODEMILL_WERROR=ON -DNODEMILL_BUILD_TESTS=ON \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake"
  cmake --build "$root/$dir" -j "$jobs"
  # One private Wine prefix in the build folder (about 600 MB), and one
  # persistent wineserver started and warmed up here, outside CTest: Wine's
  # helper processes then belong to it and never hold a test's output pipe.
  export NODEMILL_WINEPREFIX="$root/$dir/wineprefix" WINEPREFIX="$root/$dir/wineprefix"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  local own_server=0
  if wineserver -p; then  # fails when a wineserver for this prefix already runs
    own_server=1
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
  wine cmd /c exit </dev/null >/dev/null 2>&1
  ctest --test-dir "$root/$dir" --output-on-failure -j "$jobs" --timeout 300
  if [ "$own_server" -eq 1 ]; then
    wineserver -k 2>/dev/null || true
    trap - EXIT
  fi
}
windows_build_and_test
echo "== all tests passed"
