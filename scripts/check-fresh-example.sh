#!/usr/bin/env bash
# The README's first command as a fresh machine sees it: scripts/run-example.sh
# in a fresh clone of this checkout (what is committed), with GoogleTest out
# of reach. A private mount namespace (unshare -m, so root only) lays an empty
# folder over each of GoogleTest's header, source and CMake folders and
# /dev/null over each of its libraries, for this check's processes alone.
#
# Passes when, in there, GoogleTest is really hidden (a CMake project that
# asks for it fails, and so does a compile of <gtest/gtest.h>), the script
# succeeds with each configuration of the example, the usual one printing the
# sample run that the README shows, and the clone holds nothing new
# afterwards but the script's build folder; then the README's package
# commands (the Debian package with nocheck, the Windows zip) succeed there. Ends after NODEMILL_FRESH_SECONDS
# (default 900) at the latest; the temporary folder goes in any case.
#
# Without root or unshare, or outside a git checkout, it is skipped with a
# note, except with CI=true, where that fails it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ "${1:-}" = --inside ]; then
  clone=$2
  scratch=$3
  fail() {
    echo "fresh-example: $*" >&2
    exit 1
  }

  shopt -s nullglob
  mkdir "$scratch/empty"
  for folder in /usr/include/gtest /usr/include/gmock /usr/local/include/gtest \
    /usr/local/include/gmock /usr/src/googletest /usr/src/gtest /usr/src/gmock \
    /usr/lib/cmake/GTest /usr/lib/cmake/GMock /usr/lib/*/cmake/GTest /usr/lib/*/cmake/GMock \
    /usr/local/lib/cmake/GTest /usr/local/lib/cmake/GMock /usr/local/lib/*/cmake/GTest; do
    if [ -d "$folder" ]; then
      mount --bind "$scratch/empty" "$folder"
    fi
  done
  for file in /usr/lib/libg{test,mock}* /usr/lib/*/libg{test,mock}* \
    /usr/local/lib/libg{test,mock}* /usr/lib/*/pkgconfig/g{test,mock}*.pc; do
    if [ -f "$file" ]; then
      mount --bind /dev/null "$file"
    fi
  done
  shopt -u nullglob

  mkdir "$scratch/probe"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(probe CXX)\nfind_package(GTest REQUIRED)\n' \
    >"$scratch/probe/CMakeLists.txt"
  if cmake -S "$scratch/probe" -B "$scratch/probe/build" >/dev/null 2>&1; then
    fail "GoogleTest is still found by CMake: hide it where it lies"
  fi
  if echo '#include <gtest/gtest.h>' | c++ -x c++ -fsyntax-only - >/dev/null 2>&1; then
    fail "<gtest/gtest.h> still compiles: hide it where it lies"
  fi

  cd "$clone"
  before=$(find . -path ./build-example -prune -o -print | sort)
  plain=$(scripts/run-example.sh) || fail "scripts/run-example.sh failed:"$'\n'"$plain"
  echo "$plain"
  # The README's sample run: the indented lines from "Bearbeite" to the
  # last line of the statistic.
  sample=$(sed -n '/^    Bearbeite \.\/nodelist\.045$/,/ungueltige Eintraege/s/^    //p' README.md)
  if [ -z "$sample" ]; then
    fail "the README shows no sample run (an indented block from 'Bearbeite ./nodelist.045')"
  fi
  if [[ "$plain" != *"$sample"* ]]; then
    fail "the example prints other than the README's sample run:"$'\n'"$sample"
  fi
  binkp=$(scripts/run-example.sh nodemill-binkp.cfg) ||
    fail "scripts/run-example.sh nodemill-binkp.cfg failed:"$'\n'"$binkp"
  if [[ "$binkp" != *$'\nnode '* ]]; then
    fail "scripts/run-example.sh nodemill-binkp.cfg writes no node line:"$'\n'"$binkp"
  fi
  after=$(find . -path ./build-example -prune -o -print | sort)
  if [ "$before" != "$after" ]; then
    fail "scripts/run-example.sh left files outside build-example/:"$'\n'"$(
      diff <(echo "$before") <(echo "$after") || true)"
  fi

  # The README's package commands, GoogleTest still out of reach: the
  # Debian package without its tests (the nocheck build option and
  # profile, which need no GoogleTest), and Nodemill.exe with its zip.
  if command -v dpkg-buildpackage >/dev/null; then
    DEB_BUILD_OPTIONS=nocheck DEB_BUILD_PROFILES=nocheck dpkg-buildpackage -us -uc -b \
      >"$scratch/deb.log" 2>&1 || {
      tail -n 40 "$scratch/deb.log"
      fail "dpkg-buildpackage -b with nocheck failed without GoogleTest"
    }
    ls "$scratch"/nodemill_*.deb >/dev/null || fail "dpkg-buildpackage made no .deb"
    echo "fresh-example: the Debian package builds without GoogleTest (nocheck)"
  fi
  if command -v i686-w64-mingw32-g++-posix >/dev/null; then
    {
      cmake -S . -B build-win32-release --toolchain cmake/toolchain-mingw-i686.cmake \
        -DNODEMILL_BUILD_TESTS=OFF &&
        cmake --build build-win32-release -j "$(nproc)" &&
        (cd build-win32-release && cpack)
    } >"$scratch/zip.log" 2>&1 || {
      tail -n 40 "$scratch/zip.log"
      fail "the Windows zip's commands failed without GoogleTest"
    }
    ls build-win32-release/nodemill-*-win32.zip >/dev/null || fail "cpack made no zip"
    echo "fresh-example: Nodemill.exe and its zip build without GoogleTest"
  fi
  exit 0
fi

if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
  if [ "${CI:-}" = true ]; then
    echo "fresh-example: needs root and unshare to hide GoogleTest, and CI needs this check" >&2
    exit 1
  fi
  echo "fresh-example: skipped (needs root and unshare to hide GoogleTest)"
  exit 0
fi

if ! command -v git >/dev/null || ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    echo "fresh-example: needs git and a git checkout to clone, and CI needs this check" >&2
    exit 1
  fi
  echo "fresh-example: skipped (needs git and a git checkout to clone)"
  exit 0
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nodemill-fresh.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "fresh-example: note: changes not committed are not part of the clone"
fi
git -c safe.directory="$root" clone -q --no-hardlinks "$root" "$scratch/nodemill"
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
status=0
timeout -k 10 "${NODEMILL_FRESH_SECONDS:-900}" unshare -m --propagation private \
  "$root/scripts/check-fresh-example.sh" --inside "$scratch/nodemill" "$scratch" || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "fresh-example: did not end within ${NODEMILL_FRESH_SECONDS:-900} s" >&2
fi
if [ "$status" -eq 0 ]; then
  echo "fresh-example: scripts/run-example.sh works in a fresh clone without GoogleTest"
fi
exit "$status"
