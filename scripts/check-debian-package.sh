#!/usr/bin/env bash
# Makes the Debian packages from a build tree (cpack) and checks them without installing
# them: lintian finds no error; neither holds a test program or benchmark of the tree; the
# korvane package, unpacked, runs the demo where it lies; its maintainer scripts, run
# against a temporary root with the system's tools they call replaced by recorders, create
# the user, register and remove what they should and touch nothing outside that root;
# korvane-dev's CMake package is found in the unpacked tree; and,
# where systemd-analyze is present, the unit passes `systemd-analyze verify` and its exposure
# (`systemd-analyze security --offline=true`) is 4.0 or less.
#
# usage: scripts/check-debian-package.sh BUILD_TREE
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
tree=$(cd "${1:?usage: scripts/check-debian-package.sh BUILD_TREE}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

step() { printf '\n== %s\n' "$*"; }
fail() {
  echo "check-debian-package: $*" >&2
  exit 1
}

step "make the packages in $tree/debian-packages"
rm -rf "$tree/debian-packages"
if ! (cd "$tree" && cpack -G DEB) >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"
  fail "cpack failed"
fi
runtime=$(echo "$tree"/debian-packages/korvane_*.deb)
development=$(echo "$tree"/debian-packages/korvane-dev_*.deb)
[ -f "$runtime" ] && [ -f "$development" ] || fail "cpack made $(ls "$tree/debian-packages")"
for package in "$runtime" "$development"; do
  dpkg-deb --field "$package" Package Version Depends
done

step "lintian"
lintian --fail-on error "$runtime" "$development"

step "the files of the packages"
dpkg-deb --contents "$runtime" | awk '{print $6}' | sed 's|^\.||' >"$work/runtime.files"
dpkg-deb --contents "$development" | awk '{print $6}' | sed 's|^\.||' >"$work/development.files"
for file in /usr/bin/qvrservice /usr/bin/korvane_regsvr /usr/lib/korvane/libkorvane-asn1.so \
    /lib/systemd/system/qvrservice.service "/usr/share/korvane/help/Palvex" \
    /usr/share/doc/korvane/copyright; do
  grep -q "^$file" "$work/runtime.files" || fail "korvane lacks $file"
done
for file in /usr/include/korvane/ /usr/lib/cmake/korvane/korvaneConfig.cmake; do
  grep -q "^$file" "$work/development.files" || fail "korvane-dev lacks $file"
  if grep -q "^$file" "$work/runtime.files"; then fail "korvane holds $file"; fi
done
echo "korvane: $(wc -l <"$work/runtime.files") entries; korvane-dev: $(wc -l <"$work/development.files")"
# A tree built with its tests and benchmarks packages none of them: no program a test runs
# (CTest's list) and no benchmark (the tree's benchmarks folder) is in either package.
{
  if [ -f "$tree/CTestTestfile.cmake" ]; then
    ctest --test-dir "$tree" --show-only=json-v1 | python3 -c '
import json, os, sys
for test in json.load(sys.stdin).get("tests", []):
    if test.get("command"): print(os.path.basename(test["command"][0]))'
  fi
  find "$tree/benchmarks" -maxdepth 1 -type f -executable -printf '%f\n' 2>/dev/null || true
} | sort -u >"$work/test.programs"
packaged=$(sed 's|.*/||' "$work/runtime.files" "$work/development.files" | sort -u)
if leaked=$(comm -12 "$work/test.programs" <(echo "$packaged")) && [ -n "$leaked" ]; then
  fail "the packages hold test programs or benchmarks: $leaked"
fi
echo "test programs and benchmarks of the tree, none packaged: $(wc -l <"$work/test.programs")"

step "the demo from the unpacked package"
dpkg-deb -x "$runtime" "$work/unpacked"
KORVANE_ROOT="$work/demo-root" bash "$root/scripts/demo.sh" "$work/unpacked/usr"

step "the development package's CMake package in the unpacked tree"
dpkg-deb -x "$development" "$work/unpacked"
cmake -S "$root/tests/package" -B "$work/consumer" -G Ninja \
  -DCMAKE_PREFIX_PATH="$work/unpacked/usr" >"$work/consumer.log" 2>&1 ||
  { cat "$work/consumer.log"; fail "the unpacked korvane-dev is not found"; }
grep 'korvane .* from' "$work/consumer.log"

step "the maintainer scripts against a temporary root"
target="$work/target"
dpkg-deb -x "$runtime" "$target"
dpkg-deb -e "$runtime" "$work/control"
fakes="$work/fakes"
calls="$work/calls"
mkdir -p "$fakes"
: >"$calls"
# Each tool a script calls on the system records its call and changes nothing (getent finds
# every name); runuser then runs the command as the caller.
for tool in adduser deluser delgroup getent chown deb-systemd-helper deb-systemd-invoke systemctl; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$calls" >"$fakes/$tool"
done
printf '#!/bin/sh\necho "runuser $*" >>"%s"\n[ "$1" = -u ] && [ "$3" = -- ] || exit 1\nshift 3\nexec "$@"\n' \
  "$calls" >"$fakes/runuser"
chmod +x "$fakes"/*
run_script() {
  echo "-- $*"
  DPKG_ROOT="$target" PATH="$fakes:$PATH" sh -e "$work/control/$1" "${@:2}"
}
expect_call() {
  grep -qxF -- "$1" "$calls" || { cat "$calls"; fail "no call: $1"; }
}
state="$target/var/lib/korvane"

run_script postinst configure
expect_call "adduser --system --group --quiet --home /var/lib/korvane --no-create-home --gecos QVR Relay Service korvane"
expect_call "chown korvane:korvane $state"
expect_call "runuser -u korvane -- env KORVANE_ROOT=$state $target/usr/bin/qvrservice -RegServer"
expect_call "deb-systemd-helper enable qvrservice.service"
if grep -q '^systemctl\|^deb-systemd-invoke' "$calls"; then
  cat "$calls"
  fail "the postinst of another root started or reloaded the running system's services"
fi
# What the registry holds under a key (read whole: no reader that stops early).
reg() { KORVANE_ROOT="$state" "$target/usr/bin/korvane-reg" export "$1" 2>&1 || true; }
grep -q QVRService <<<"$(reg 'HKEY_CLASSES_ROOT\AppID\{78F5EA2D-D2E2-4FC5-8DEE-66941C14A25E}')" ||
  fail "the dispatcher is not registered"
grep -qF "$target/usr/lib/korvane/libkorvane-asn1.so" <<<"$(reg 'HKEY_CLASSES_ROOT\CLSID')" ||
  fail "the link server is not registered"
[ -f "$state/windows/Help/Palvex TAPI/EN/QuarnMN/index.htm" ] || fail "no help pages in $state"
browser=$(reg 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\IEXPLORE.EXE')
if grep -q '^@=' <<<"$browser"; then fail "the installation registered a browser: $browser"; fi
[ "$(stat -c %a "$state")" = 700 ] || fail "the state directory is open to others"
cat "$calls"
# An upgrade configures again over the same state: the registrations stay as they were.
: >"$calls"
registry_before=$(reg 'HKEY_CLASSES_ROOT')
run_script postinst configure 0.1.0-0
[ "$(reg 'HKEY_CLASSES_ROOT')" = "$registry_before" ] || fail "an upgrade changed the registrations"
expect_call "deb-systemd-helper enable qvrservice.service"

: >"$calls"
run_script prerm remove
run_script postrm remove
expect_call "deb-systemd-helper mask qvrservice.service"
[ -d "$state" ] || fail "a removal removed the service's state"
run_script postrm purge
expect_call "deluser --system --quiet korvane"
expect_call "deb-systemd-helper purge qvrservice.service"
[ ! -e "$state" ] || fail "a purge kept $state"
cat "$calls"

if command -v systemd-analyze >/dev/null; then
  step "the unit: systemd-analyze verify and security"
  # The unit as installed, in the unpacked tree with the system's targets it is ordered by.
  cp /lib/systemd/system/*.target "$work/unpacked/lib/systemd/system/"
  verify=$(systemd-analyze verify --man=no --root="$work/unpacked" qvrservice.service 2>&1) ||
    { echo "$verify"; fail "systemd-analyze verify failed"; }
  [ -z "$verify" ] || { echo "$verify"; fail "systemd-analyze verify complained"; }
  echo "systemd-analyze verify: no complaint"
  systemd-analyze security --offline=true --threshold=40 --root="$work/unpacked" \
    qvrservice.service >"$work/security.txt" ||
    { cat "$work/security.txt"; fail "the unit's exposure is over 4.0"; }
  grep 'Overall exposure' "$work/security.txt"
else
  step "no systemd-analyze here: the unit's checks are left out"
fi

step "the Debian packages passed"
