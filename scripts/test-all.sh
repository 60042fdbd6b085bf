#!/usr/bin/env bash
# Builds Nodemill and runs every test: the native build with warnings as
# errors, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer.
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
build_and_test build-sanitize -DCMAKE_BUILD_TYPE=Debug -DNODEMILL_SANITIZE=ON
echo "== all tests passed"
