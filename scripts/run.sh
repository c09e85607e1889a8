#!/usr/bin/env bash
# Builds the project and runs its main job on the embedded defaults: the benchmarks of the
# codec, then the dispatcher as its systemd unit runs it, in a temporary root.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${KORVANE_BUILD_ROOT:-$root/build}/release
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cmake --build "$out" -j "$(nproc)"
for bench in "$out"/benchmarks/*; do
  if [ -f "$bench" ] && [ -x "$bench" ]; then
    "$bench" --benchmark_min_time=0.05
  fi
done

# The dispatcher: register the link server and the dispatcher, run it in the foreground
# (its event-log lines on standard error) and stop it with SIGTERM.
dispatcher_root=$(mktemp -d)
trap 'rm -rf "$dispatcher_root"' EXIT
export KORVANE_ROOT=$dispatcher_root
"$out/platform/regsvr/korvane_regsvr" "$out/link/libkorvane-asn1.so"
"$out/dispatcher/service/qvrservice" -RegServer
"$out/dispatcher/service/qvrservice" &
dispatcher=$!
sleep 2
kill -TERM "$dispatcher"
wait "$dispatcher"
