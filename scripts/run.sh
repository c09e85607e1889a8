#!/usr/bin/env bash
# Builds the project and runs its main job on the embedded defaults: for now the
# benchmarks of the codec.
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
