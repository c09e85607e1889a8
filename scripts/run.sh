#!/usr/bin/env bash
# The project's main job: builds the project (Release, without tests and benchmarks: only what
# the demo and the package need) and runs the demo
# on it (scripts/demo.sh): in KORVANE_ROOT or a fresh temporary root, the simulated PBX node
# and the dispatcher in the foreground, a CSTA client that logs in, starts a monitor, places
# a call, receives its events and releases, every unit printed; then the TAPI host with the
# provider through the running dispatcher places, answers, holds and retrieves a call, then
# transfers it after a consultation and makes a conference of three, each call state shown
# beside the CSTA units behind it. Both daemons stop on
# SIGTERM; the status is 0 when both parts succeeded. The benchmarks are scripts/bench.sh.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${KORVANE_BUILD_ROOT:-$root/build}/release

step() { printf '\n== %s\n' "$*"; }

step "build: Release, tests and benchmarks off, in $out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF \
  -DKORVANE_BUILD_BENCH=OFF
cmake --build "$out" -j "$(nproc)"

step "the demo on $out"
exec bash "$root/scripts/demo.sh" "$out"
