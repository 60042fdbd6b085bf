#!/usr/bin/env bash
# Builds Nodemill and runs every test, each stage from its preset in
# CMakePresets.json: the native build with warnings as errors (native), the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer
# (sanitize), a bounded run of every fuzz target (fuzz, by scripts/fuzz.sh),
# then Nodemill.exe for 32-bit Windows with its tests under Wine (windows).
# After the native stage, scripts/check-fresh-example.sh runs the README's
# first command in a fresh clone where GoogleTest cannot be found, and
# scripts/check-debian-package.sh builds, checks, installs and purges the
# Debian package from a fresh clone.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)

# Every stage runs in a time zone far from UTC (NODEMILL_TEST_TZ to choose
# another): last-write years are local years, and a year taken in UTC
# would show there.
export TZ=${NODEMILL_TEST_TZ:-Pacific/Auckland}
echo "== time zone $TZ"

"$root/scripts/install-deps.sh"

build_and_test() {
  local preset=$1
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
}

echo "== native build and tests"
build_and_test native
echo "== The example run as a fresh machine sees it: a fresh clone, GoogleTest hidden"
"$root/scripts/check-fresh-example.sh"
echo "== The Debian package: dpkg-buildpackage from a fresh clone, lintian, install and purge"
"$root/scripts/check-debian-package.sh"
echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
# Unit and end-to-end tests alike run the sanitized code. Any report ends
# the process with an abort (the test preset sets the options), which fails
# the test; an end-to-end case also compares standard error, where the
# report goes.
build_and_test sanitize
echo "== Fuzzing: every libFuzzer target for a bounded time (NODEMILL_FUZZ_SECONDS)"
"$root/scripts/fuzz.sh"
echo "== Windows: Nodemill.exe cross-built with mingw-w64, tested under Wine"
windows_build_and_test() {
  cmake --preset windows
  cmake --build --preset windows -j "$jobs"
  # One private Wine prefix in the build folder (about 600 MB), and one
  # persistent wineserver started and warmed up here, outside CTest: Wine's
  # helper processes then belong to it and never hold a test's output pipe.
  export NODEMILL_WINEPREFIX="$root/build-win32/wineprefix" WINEPREFIX="$root/build-win32/wineprefix"
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  mkdir -p "$WINEPREFIX"
  local own_server=0
  if wineserver -p; then  # fails when a wineserver for this prefix already runs
    own_server=1
    trap 'wineserver -k 2>/dev/null || true' EXIT
  fi
  wine cmd /c exit </dev/null >/dev/null 2>&1
  ctest --preset windows -j "$jobs"
  if [ "$own_server" -eq 1 ]; then
    wineserver -k 2>/dev/null || true
    trap - EXIT
  fi
}
windows_build_and_test
echo "== all tests passed"
