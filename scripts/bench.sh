#!/usr/bin/env bash
# Builds the project (Release, without tests) and runs every benchmark of bench/ and of the
# folders beside the code (Google Benchmark), each printing its machine, then one line per
# benchmark: wall time, CPU time, the iterations run and its counters.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${KORVANE_BUILD_ROOT:-$root/build}/release
# The benchmarks measure with their traces where they always went: standard error.
export KORVANE_TRACE_FILE=${KORVANE_TRACE_FILE:-stderr}

step() { printf '\n== %s\n' "$*"; }

step "build: Release, tests off, in $out"
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=OFF
cmake --build "$out" -j "$(nproc)"

step "benchmarks of this Release build (Google Benchmark), $out/benchmarks"
cat <<'NOTE'
A line "***WARNING*** Library was built as DEBUG. Timings may be affected." is about the
distribution's Google Benchmark library (libbenchmark, built without NDEBUG), which only
counts and reports; the code measured is this Release build's.
NOTE
for bench in "$out"/benchmarks/*; do
  if [ -f "$bench" ] && [ -x "$bench" ]; then
    step "benchmark $(basename "$bench")"
    "$bench" --benchmark_min_time=0.05
  fi
done
step "done: benchmarks ran from $out"
