#!/usr/bin/env bash
# The Debian package as Debian builds it, from a fresh clone of this checkout
# (what is committed):
#
#   1. dpkg-buildpackage -us -uc builds the source and binary packages and
#      runs the tests (dh_auto_test) with the build dependencies installed
#      (dpkg-checkbuilddeps);
#   2. lintian finds no error and no warning in the .changes, .dsc and .deb;
#   3. hardening-check on the packaged program;
#   4. in a private mount namespace (unshare -m) where /etc, /usr and /var
#      are overlays in a temporary folder, so this machine's own files and
#      package database stay as they are: dpkg -i installs the package, both
#      timers are enabled (nodemill.timer, nodemill@fsxnet.timer), the
#      autopkgtest script debian/tests/example runs against the installed
#      package, systemd-analyze verify reads the installed units (the
#      templates with an instance name), an edited configuration survives
#      installing again, and after dpkg -P nothing is left that was not
#      there before: no file, no link, no folder.
#
# Needs root (dpkg, mounts); without root, or outside a git checkout, it is
# skipped with a note, except with CI=true, where that fails it. Ends after
# NODEMILL_PACKAGE_SECONDS (default 600) at the latest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fail() {
  echo "debian-package: $*" >&2
  exit 1
}

if [ "${1:-}" = --inside ]; then
  scratch=$2
  deb=$3
  mount -t tmpfs tmpfs "$scratch/overlay"
  # Everything that exists before the install, but the package manager's
  # own records and logs, which an install and a purge rightly change.
  snapshot() {
    find /etc /usr /var -xdev \( -path /var/lib/dpkg -o -path /var/log -o -path /var/cache \
      -o -path /var/tmp -o -path /var/lib/apt \) -prune -o -print | sort
  }
  for top in etc usr var; do
    mkdir -p "$scratch/overlay/$top-upper" "$scratch/overlay/$top-work"
    mount -t overlay overlay \
      -o "lowerdir=/$top,upperdir=$scratch/overlay/$top-upper,workdir=$scratch/overlay/$top-work" "/$top"
  done
  before=$(snapshot)

  export DEBIAN_FRONTEND=noninteractive
  dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -i failed:"$'\n'"$(cat "$scratch/dpkg.log")"
  systemctl enable nodemill.timer nodemill@fsxnet.timer 2>&1 ||
    fail "systemctl enable failed"
  for timer in nodemill.timer nodemill@fsxnet.timer; do
    [ -L /etc/systemd/system/timers.target.wants/$timer ] || fail "enabling $timer made no link"
  done

  echo "-- debian/tests/example against the installed package"
  mkdir "$scratch/autopkgtest"
  AUTOPKGTEST_TMP="$scratch/autopkgtest" "$scratch/nodemill/debian/tests/example" ||
    fail "debian/tests/example failed"

  units=(/lib/systemd/system/nodemill.service /lib/systemd/system/nodemill.timer
    /lib/systemd/system/nodemill@fsxnet.service /lib/systemd/system/nodemill@fsxnet.timer)
  report=$(systemd-analyze verify --man=no "${units[@]}" 2>&1) ||
    fail "systemd-analyze verify failed:"$'\n'"$report"
  if grep -i nodemill <<<"$report"; then
    fail "systemd-analyze verify remarks on the units"
  fi
  echo "-- systemd-analyze verify: ${units[*]##*/}"

  echo "; edited by the operator" >>/etc/nodemill/nodemill.cfg
  dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1 || fail "dpkg -i again failed"
  tail -n 1 /etc/nodemill/nodemill.cfg | grep -qx '; edited by the operator' ||
    fail "installing again replaced the edited configuration"

  dpkg -r nodemill >"$scratch/dpkg.log" 2>&1 || fail "dpkg -r failed"
  [ -f /etc/nodemill/nodemill.cfg ] || fail "dpkg -r removed the configuration"
  [ ! -e /usr/bin/Nodemill ] || fail "dpkg -r left the program"
  dpkg -P nodemill >"$scratch/dpkg.log" 2>&1 || fail "dpkg -P failed"
  after=$(snapshot)
  if [ "$before" != "$after" ]; then
    fail "dpkg -P left behind or took away:"$'\n'"$(diff <(echo "$before") <(echo "$after") || true)"
  fi
  echo "-- dpkg -i, both timers enabled, dpkg -r, dpkg -P: nothing left behind"
  exit 0
fi

if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null ||
  ! command -v git >/dev/null || ! git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  if [ "${CI:-}" = true ]; then
    fail "needs root, unshare and a git checkout, and CI needs this check"
  fi
  echo "debian-package: skipped (needs root, unshare and a git checkout)"
  exit 0
fi
for tool in dpkg-buildpackage dpkg-checkbuilddeps lintian hardening-check systemd-analyze; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nodemill-deb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
  echo "debian-package: note: changes not committed are not part of the clone"
fi
git -c safe.directory="$root" clone -q --no-hardlinks "$root" "$scratch/nodemill"
mkdir "$scratch/overlay"
limit=${NODEMILL_PACKAGE_SECONDS:-600}

cd "$scratch/nodemill"
dpkg-checkbuilddeps || fail "the build dependencies are not installed"
start=$SECONDS
timeout -k 10 "$limit" dpkg-buildpackage -us -uc -j"$(nproc)" >"$scratch/build.log" 2>&1 || {
  tail -n 60 "$scratch/build.log"
  fail "dpkg-buildpackage failed (or took over $limit s)"
}
tests=$(grep -E '^[0-9]+% tests passed' "$scratch/build.log" || true)
[ -n "$tests" ] || fail "dpkg-buildpackage ran no tests"
echo "-- dpkg-buildpackage -us -uc: built in $((SECONDS - start)) s; dh_auto_test: $tests"

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes="$scratch/nodemill_${version}_${arch}.changes"
dsc="$scratch/nodemill_${version}.dsc"
deb="$scratch/nodemill_${version}_${arch}.deb"
lintian_report=$(lintian --allow-root --fail-on error,warning "$changes" "$dsc" "$deb" 2>&1) ||
  fail "lintian:"$'\n'"$lintian_report"
if grep -E '^[EW]: ' <<<"$lintian_report"; then
  fail "lintian reports errors or warnings"
fi
echo "-- lintian on the .changes, .dsc and .deb: no error, no warning"

# hardening-check on the packaged program. Two of its findings are the
# system's, not the package's, and are named as such: Debian 12's C start
# files (Scrt1.o, crti.o) carry no IBT/SHSTK marking, so no program linked
# with them is marked for control-flow protection, though every object of
# ours is compiled with it (-fcf-protection); and the fortify check finds
# only unchecked calls when every buffer the program hands to them is sized
# at run time, which _FORTIFY_SOURCE cannot check.
dpkg-deb -x "$deb" "$scratch/unpacked"
report=$(hardening-check "$scratch/unpacked/usr/bin/Nodemill" || true)
echo "$report"
while IFS= read -r line; do
  case $line in
  *"Control flow integrity: no"*)
    crt=$(gcc -print-file-name=Scrt1.o)
    if readelf -n "$crt" | grep -q 'IBT, SHSTK'; then
      fail "no control-flow protection, though $crt carries it"
    fi
    for object in $(find obj-*/CMakeFiles -name '*.o'); do
      readelf -n "$object" | grep -q 'IBT, SHSTK' || fail "$object lacks control-flow protection"
    done
    echo "-- control-flow protection: every object of the program has it; $crt lacks it"
    ;;
  *"Fortify Source functions: no"*)
    grep -q -- '-D_FORTIFY_SOURCE=3' "$scratch/build.log" || fail "built without _FORTIFY_SOURCE"
    echo "-- fortify: built with -D_FORTIFY_SOURCE=3; no call has a buffer of a size known when compiled"
    ;;
  *": no"*) fail "hardening-check: $line" ;;
  esac
done <<<"$report"

status=0
timeout -k 10 "$limit" unshare -m --propagation private \
  "$root/scripts/check-debian-package.sh" --inside "$scratch" "$deb" || status=$?
[ "$status" -eq 0 ] || exit "$status"
echo "debian-package: built, tested, lintian clean, installed, tested and purged without a trace"
