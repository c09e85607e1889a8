#!/usr/bin/env bash
# Builds and runs every test: the normal build with g++ (with the checks of the layers and
# of its shared objects), the Release tree with its tests and benchmarks, with warnings as
# errors, and the Debian packages made from it (scripts/check-debian-package.sh), the sanitizer
# build (and that both builds name their tests alike), the fuzz targets with clang for a bounded
# time each, and a consumer project against the installed package. Stops at the first
# failure; fails too when the tests touched the machine outside their roots. The user-interface tests leave
# screenshots in build/screenshots, listed at the end.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${KORVANE_BUILD_ROOT:-$root/build}
jobs=$(nproc)
fuzz_seconds=${KORVANE_FUZZ_SECONDS:-10}
# The sanitizer test step and the fuzz step stop at the first report alike.
sanitizer_asan_options=detect_leaks=1:abort_on_error=1:strict_string_checks=1
sanitizer_ubsan_options=print_stacktrace=1:halt_on_error=1
export KORVANE_SCREENSHOT_DIR=$out/screenshots
rm -rf "$KORVANE_SCREENSHOT_DIR"

step() { printf '\n== %s\n' "$*"; }

# The tests run in temporary roots: a run that changes the devices every program writes to
# or leaves anything in the system's default root has touched the machine.
default_root=/var/lib/korvane
machine_state() {
  stat -c '%n %f %u:%g' /dev/null /dev/full /dev/zero
  # No default root at all is the usual state: find's complaint about it is no failure.
  { find "$default_root" 2>/dev/null || true; } | sort
}
machine_before=$(machine_state)
check_machine_untouched() {
  local now
  now=$(machine_state)
  if [ "$now" != "$machine_before" ]; then
    echo "the tests touched the machine outside their roots:"
    diff <(echo "$machine_before") <(echo "$now") || true
    return 1
  fi
}

configure_and_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$dir" -G Ninja -DKORVANE_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
}

run_fuzzers() {
  local dir=$1 fuzzer corpus log
  for fuzzer in "$dir"/*; do
    [ -f "$fuzzer" ] && [ -x "$fuzzer" ] || continue
    corpus=$(mktemp -d)
    if [ -f "$fuzzer.seeds" ]; then
      cp -r "$(cat "$fuzzer.seeds")"/. "$corpus"/
    fi
    step "fuzz $(basename "$fuzzer") for ${fuzz_seconds}s"
    log="$dir/$(basename "$fuzzer").log"
    # A fuzz target has no test main: it gets a root of its own like every test, and its
    # millions of trace lines go nowhere.
    if ! KORVANE_ROOT="$corpus.root" KORVANE_TRACE_FILE=/dev/null \
        ASAN_OPTIONS=$sanitizer_asan_options UBSAN_OPTIONS=$sanitizer_ubsan_options \
        "$fuzzer" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$dir/" "$corpus" > "$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz target $(basename "$fuzzer") failed; its log: $log"
      return 1
    fi
    grep '^stat::number_of_executed_units' "$log" || true
    rm -rf "$corpus" "$corpus.root"
  done
}

step "check the format of the sources"
"$root/scripts/check-format.sh"

step "build and test with g++"
configure_and_build "$out/gcc" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
step "check the layers and the shared objects"
python3 "$root/scripts/check-layers.py"
"$root/scripts/check-shared-objects.sh" "$out/gcc"
ctest --test-dir "$out/gcc" -j "$jobs" --output-on-failure
check_machine_untouched

# The optimiser finds what the normal build does not (out-of-bounds accesses it proves): the
# tests and benchmarks are built here too. The main job (scripts/run.sh) builds the same tree
# without them.
step "build the Release tree with the tests and benchmarks, warnings as errors"
configure_and_build "$out/release" -DCMAKE_BUILD_TYPE=Release -DKORVANE_BUILD_TESTS=ON \
  -DKORVANE_BUILD_BENCH=ON -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
step "make and check the Debian packages from the Release tree"
"$root/scripts/check-debian-package.sh" "$out/release"
check_machine_untouched

step "build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build "$out/asan" -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON \
  -DKORVANE_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
ASAN_OPTIONS=$sanitizer_asan_options UBSAN_OPTIONS=$sanitizer_ubsan_options \
  ctest --test-dir "$out/asan" -j "$jobs" --output-on-failure
check_machine_untouched
step "check that both builds name their tests alike"
python3 "$root/scripts/check-test-names.py" "$out/gcc" "$out/asan"

step "build the fuzz targets with clang"
configure_and_build "$out/fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVANE_FUZZ=ON
run_fuzzers "$out/fuzz/fuzzers"
check_machine_untouched

step "install the package and build a consumer against it"
rm -rf "$out/install" "$out/package"
cmake --install "$out/gcc" --prefix "$out/install"
# The installed libraries find the shared platform library beside them, with no search path.
find "$out/install" -name '*.so' -print0 | while IFS= read -r -d '' library; do
  if env -u LD_LIBRARY_PATH ldd "$library" | grep 'not found'; then
    echo "$library does not find the libraries it needs"
    exit 1
  fi
done
cmake -S "$root/tests/package" -B "$out/package" -G Ninja -DCMAKE_PREFIX_PATH="$out/install"
cmake --build "$out/package" -j "$jobs"
"$out/package/package_check"
check_machine_untouched

step "screenshots in $KORVANE_SCREENSHOT_DIR"
find "$KORVANE_SCREENSHOT_DIR" -name '*.png' -printf '%P\n' 2>/dev/null | sort

step "all tests passed"
