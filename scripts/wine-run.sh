#!/usr/bin/env bash
# Runs a Windows program under Wine: wine-run.sh PROGRAM.exe [ARGUMENTS...]
#
# The Wine prefix is NODEMILL_WINEPREFIX when set; otherwise "wineprefix" in
# the build folder that holds the program (the nearest folder above it with
# a CMakeCache.txt), so that it never lands in the home directory.
set -euo pipefail

if [ $# -eq 0 ]; then
  echo "usage: wine-run.sh PROGRAM.exe [ARGUMENTS...]" >&2
  exit 2
fi

prefix=${NODEMILL_WINEPREFIX:-}
if [ -z "$prefix" ]; then
  dir=$(cd "$(dirname "$1")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do
    dir=$(dirname "$dir")
  done
  if [ "$dir" = / ]; then
    echo "wine-run.sh: $1 is in no build folder; set NODEMILL_WINEPREFIX" >&2
    exit 2
  fi
  prefix=$dir/wineprefix
fi

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: nothing here needs them, and installing them would ask.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
