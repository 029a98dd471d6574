#!/usr/bin/env bash
# Builds everything and runs every test: unit, map checker and end-to-end
# tests; the unit and end-to-end tests again under AddressSanitizer and UBSan;
# the unit tests built with a distribution's hardening flags; the map reader's
# fuzzer for a bounded time (DOTWICK_FUZZ_SECONDS, default 30); the Windows
# programs under Wine; the browser build in headless Chromium.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
failed=0
tests=(-DBUILD_TESTING=ON -DDOTWICK_WERROR=ON)  # the tests, and warnings as errors

step() { echo; echo "=== $*"; }
run() { "$@" || { echo "FAILED: $*"; failed=1; }; }

bash "$top/tools/deps.sh" test || exit 1

step "build and run all tests"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}" >/dev/null &&
  cmake --build "$top/build" -j"$jobs" || exit 1
run ctest --test-dir "$top/build" --output-on-failure -j"$jobs"

# Unit and end-to-end tests again on the sanitized build; the end-to-end rig
# fails a case on any sanitizer report (LeakSanitizer's at exit included).
# Left out: the valgrind case (valgrind cannot run a sanitized program).
step "unit and end-to-end tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOTWICK_SANITIZE=ON "${tests[@]}" >/dev/null &&
  cmake --build "$top/build-asan" -j"$jobs" || exit 1
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
  run ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" -L 'unit|e2e' \
    -E '^e2e_test_valgrind$'

step "unit tests built with a distribution's flags (hardening=+all)"
for var in CFLAGS CXXFLAGS CPPFLAGS LDFLAGS; do
  export "$var=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get $var)"
done
# CMake reads CXXFLAGS and LDFLAGS but not CPPFLAGS: hand them over as a
# package build does, given each time so that the cache follows them.
cmake -S "$top" -B "$top/build-distro" -DCMAKE_BUILD_TYPE=None "${tests[@]}" \
    -DCMAKE_CXX_FLAGS="$CPPFLAGS $CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" >/dev/null &&
  cmake --build "$top/build-distro" -j"$jobs" || exit 1
run ctest --test-dir "$top/build-distro" --output-on-failure -j"$jobs" -L unit
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS

step "fuzzing the map reader for ${DOTWICK_FUZZ_SECONDS:-30} s"
CXX=clang++-14 cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_BUILD_TYPE=Debug -DDOTWICK_FUZZ=ON "${tests[@]}" \
  -DDOTWICK_FUZZ_SECONDS="${DOTWICK_FUZZ_SECONDS:-30}" >/dev/null &&
  cmake --build "$top/build-fuzz" -j"$jobs" --target fuzz_map || exit 1
run ctest --test-dir "$top/build-fuzz" --output-on-failure -L fuzz

step "the Windows programs under Wine"
if bash "$top/tools/windows.sh" >/dev/null; then
  # the attract case expects the images that the Linux build's image_dump
  # prints: the Windows programs link the same image tables
  DOTWICK_IMAGE_DUMP="$top/build/tests/e2e/image_dump" \
    run ctest --test-dir "$top/build-win" --output-on-failure -L windows
else
  echo "FAILED: bash tools/windows.sh"; failed=1
fi

step "the browser build in headless Chromium"
if DOTWICK_WERROR=ON bash "$top/tools/web.sh" >/dev/null; then
  # the attract case, too, composes its pictures from the Linux build's images
  DOTWICK_IMAGE_DUMP="$top/build/tests/e2e/image_dump" \
    run ctest --test-dir "$top/build-web" --output-on-failure -L web
else
  echo "FAILED: bash tools/web.sh"; failed=1
fi

echo
if [[ $failed -ne 0 ]]; then echo "Some tests FAILED"; exit 1; fi
echo "All tests passed"
