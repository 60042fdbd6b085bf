#!/usr/bin/env bash
# Installs the Debian packages that building and testing Nodemill need,
# when they are missing. Needs root (apt-get); does nothing when all are there.
set -euo pipefail

packages=(
  cmake g++ make python3 libgtest-dev   # native build and tests
  clang libclang-rt-14-dev              # sanitizers and fuzzing
  clang-format                          # the committed code style, checked by a test
  binkd                                 # the mailer that reads the node-line file (tests/binkd)
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest   # Nodemill.exe and its tests
  wine wine32:i386                      # running them (wine32 needs the i386 architecture)
  dpkg-dev debhelper groff-base         # the Debian package (dpkg-buildpackage), the manual page
  lintian devscripts systemd            # its checker, hardening-check, systemd-analyze verify
  zlib1g-dev libz-mingw-w64-dev         # zlib for zipped nodelists: natively, and static for Windows
  git                                   # the fresh clone of scripts/check-fresh-example.sh
  strace                                # tracing the commit of output files (tests/durability)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages: ${missing[*]} (run this script as root to install them)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
