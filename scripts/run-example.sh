#!/usr/bin/env bash
# Builds the program alone and runs it on the bundled example:
#
#   scripts/run-example.sh [CONFIG]
#
# CONFIG is one of the example's configurations, nodemill.cfg (the default:
# the usual node lines) or nodemill-binkp.cfg (the binkp host mode). The
# build goes into build-example/ with the tests off, so it needs neither
# GoogleTest nor Python, only cmake, make, a C++ compiler and zlib; run as root
# on a Debian system, the script first installs those of them that are
# missing. The example's files are copied into build-example/example, and
# everything the run writes lands there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-example"

config=${1:-nodemill.cfg}
if [ $# -gt 1 ] || [[ "$config" == */* ]] || [ ! -f "$root/examples/run/$config" ]; then
  echo "run-example: usage: scripts/run-example.sh [CONFIG], CONFIG one of:" \
    "$(cd "$root/examples/run" && echo *.cfg)" >&2
  exit 1
fi

# What the build of the program needs, as the Debian packages that give it.
missing=()
command -v cmake >/dev/null || missing+=(cmake)
# make runs the build unless CMAKE_GENERATOR names another tool.
if [ -z "${CMAKE_GENERATOR:-}" ] && ! command -v make >/dev/null; then
  missing+=(make)
fi
if [ -z "${CXX:-}" ] && ! command -v c++ >/dev/null && ! command -v g++ >/dev/null &&
  ! command -v clang++ >/dev/null; then
  missing+=(g++)
fi
# zlib's header, for the zipped nodelists; asked of the compiler where
# there is one, else wanted with it.
compiler=${CXX:-$(command -v c++ || command -v g++ || command -v clang++ || true)}
if [ -z "$compiler" ] || ! echo '#include <zlib.h>' | "$compiler" -E -x c++ - >/dev/null 2>&1; then
  missing+=(zlib1g-dev)
fi
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "run-example: the build needs ${missing[*]}: install them (as root on Debian," \
      "this script does)" >&2
    exit 1
  fi
  echo "-- installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DNODEMILL_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target Nodemill -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null

# Fresh copies carry the current time, so the locator finds the example's
# nodelists in the current year however old the checkout is.
rm -rf "$build/example"
cp -R "$root/examples/run" "$build/example"
cd "$build/example"
set +e
"$build/Nodemill" "$config"
status=$?
set -e
echo
echo "-- exit status $status; files written in build-example/example:"
for f in *; do
  if [ ! -e "$root/examples/run/$f" ]; then
    echo "-- $f"
    cat "$f"
  fi
done
exit $status
