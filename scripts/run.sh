#!/usr/bin/env bash
# The project's main job: builds the project (Release, without tests) and runs it on the
# embedded defaults: the benchmarks of bench/, then the dispatcher as its systemd unit runs
# it, in a temporary root. Each step first says what it runs and against what.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${KORVANE_BUILD_ROOT:-$root/build}/release

step() { printf '\n== %s\n' "$*"; }

step "build: Release, tests off, in $out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cmake --build "$out" -j "$(nproc)"

step "benchmarks of this Release build (Google Benchmark), $out/benchmarks"
cat <<'NOTE'
Each program prints its machine, then one line per benchmark: wall time, CPU time and the
iterations run. A line "***WARNING*** Library was built as DEBUG. Timings may be affected."
is about the distribution's Google Benchmark library (libbenchmark, built without NDEBUG),
which only counts and reports; the code measured is this Release build's.
NOTE
for bench in "$out"/benchmarks/*; do
  if [ -f "$bench" ] && [ -x "$bench" ]; then
    step "benchmark $(basename "$bench")"
    "$bench" --benchmark_min_time=0.05
  fi
done

# The dispatcher: register the link server and the dispatcher, run it in the foreground
# (its event-log lines on standard error) and stop it with SIGTERM.
dispatcher_root=$(mktemp -d)
trap 'rm -rf "$dispatcher_root"' EXIT
export KORVANE_ROOT=$dispatcher_root
step "dispatcher: qvrservice in the foreground for 2 s, root $dispatcher_root"
cat <<'NOTE'
It registers the link server's plug-in and itself, then runs on the built-in defaults: the
configuration database is created with them, and the one node they configure (CTI link
over TCP/IP) opens its client listener; no client connects, so no link to a PBX is tried.
Its event-log entries ("QVRService[...]") and debug lines follow; SIGTERM
stops it with the entry "Service stopped".
NOTE
"$out/platform/regsvr/korvane_regsvr" "$out/link/libkorvane-asn1.so"
"$out/dispatcher/service/qvrservice" -RegServer
"$out/dispatcher/service/qvrservice" &
dispatcher=$!
sleep 2
kill -TERM "$dispatcher"
wait "$dispatcher"

step "done: benchmarks and dispatcher ran from $out"
