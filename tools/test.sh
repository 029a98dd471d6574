#!/usr/bin/env bash
# Builds everything and runs every test: unit, map checker and end-to-end
# tests; the unit tests again under AddressSanitizer and UBSan; the map
# reader's fuzzer for a bounded time; the Windows programs under Wine.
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

step "unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOTWICK_SANITIZE=ON >/dev/null &&
  cmake --build "$top/build-asan" -j"$jobs" || exit 1
run ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" -L unit

if [[ -f "$top/tests/fuzz/CMakeLists.txt" ]]; then
  step "fuzzing the map reader"
  CXX=clang++-14 cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DDOTWICK_FUZZ=ON >/dev/null &&
    cmake --build "$top/build-fuzz" -j"$jobs" --target fuzz_map || exit 1
  run ctest --test-dir "$top/build-fuzz" --output-on-failure -L fuzz
fi

step "the Windows programs under Wine"
if bash "$top/tools/windows.sh" >/dev/null; then
  run ctest --test-dir "$top/build-win" --output-on-failure -L windows
else
  echo "FAILED: bash tools/windows.sh"; failed=1
fi

echo
if [[ $failed -ne 0 ]]; then echo "Some tests FAILED"; exit 1; fi
echo "All tests passed"
