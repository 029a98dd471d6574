#!/usr/bin/env bash
# Builds everything and runs every test: unit, map checker and end-to-end
# tests; the unit and end-to-end tests again under AddressSanitizer and UBSan;
# the map reader's fuzzer for a bounded time (DOTWICK_FUZZ_SECONDS, default 30).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
failed=0

step() { echo; echo "=== $*"; }
run() { "$@" || { echo "FAILED: $*"; failed=1; }; }

bash "$top/tools/deps.sh" test || exit 1

step "build and run all tests"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$top/build" -j"$jobs" || exit 1
run ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

# Unit and end-to-end tests again on the sanitized build; the end-to-end rig
# fails a case on any sanitizer report (LeakSanitizer's at exit included).
# Left out: the valgrind case (valgrind cannot run a sanitized program).
step "unit and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOTWICK_SANITIZE=ON >/dev/null &&
  cmake --build "$top/build-asan" -j"$jobs" || exit 1
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  run ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" -L 'unit|e2e' \
    -E '^e2e_test_valgrind$'

step "fuzzing the map reader for ${DOTWICK_FUZZ_SECONDS:-30} s"
CXX=clang++-14 cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DDOTWICK_FUZZ=ON \
  -DDOTWICK_FUZZ_SECONDS="${DOTWICK_FUZZ_SECONDS:-30}" >/dev/null &&
  cmake --build "$top/build-fuzz" -j"$jobs" --target fuzz_map || exit 1
run ctest --test-dir "$top/build-fuzz" --output-on-failure -L fuzz

echo
if [[ $failed -ne 0 ]]; then echo "Some tests FAILED"; exit 1; fi
echo "All tests passed"
