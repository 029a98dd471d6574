#!/usr/bin/env bash
# Builds everything and runs every test: the build trees of CMakePresets.json
# (normal, asan, fuzz, windows; see docs/DEVELOPING.md), each by its
# configure, build and test presets, the steps of its workflow preset, all
# trees side by side; and the browser build (tools/web.sh) in headless
# Chromium.
# The map reader's fuzzer runs for DOTWICK_FUZZ_SECONDS (default 30).
#
# What a preset cannot express is done here: the packages (tools/deps.sh:
# the Linux trees' first, the others' while those build), the static
# Allegro for Windows (its source by tools/windows.sh --fetch, the library
# by --library) before the windows tree is configured, and the browser
# build, which Emscripten's emcmake configures (tools/web.sh). A workflow
# preset of CMake 3.25 configures one tree only, so no single workflow
# covers them. Each tree writes its log to build-logs/TREE.log; the logs
# are printed once all have ended, each with ctest's own closing lines,
# then one closing line of this script. The status is 1 when any step of
# any tree failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The trees, the longest first; web is the browser build (build-web).
linux_trees=(asan normal fuzz)
trees=("${linux_trees[@]}" windows web)

bash tools/deps.sh linux || exit 1

# Compilers one a core. Tests more than one a core, as the end-to-end cases
# mostly wait for the programs (the CPU-heavy entries ask for two slots),
# nproc + 1 for each tree that tests at the same time.
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
export CTEST_PARALLEL_LEVEL=$((jobs + 1))

logs=$top/build-logs
rm -rf "$logs" && mkdir -p "$logs"

# Three rounds, the trees side by side in each: every tree configured and
# built (the windows tree after the static Allegro it links); the Linux
# trees and the browser build tested, and the Wine prefix made; the Windows
# tree tested. No tree's tests run beside compilers, and the programs under
# Wine, whose frame pace a case measures, run beside no other tree's tests.
build_tree() {
  local tree=$1
  if [[ $tree == windows ]]; then
    echo "--- bash tools/windows.sh --library: the static Allegro that the windows preset links"
    bash tools/windows.sh --library || { echo "FAILED: bash tools/windows.sh --library"; return 1; }
  fi
  if [[ $tree == web ]]; then
    echo "--- DOTWICK_WERROR=ON bash tools/web.sh"
    DOTWICK_WERROR=ON bash tools/web.sh
    return
  fi
  echo "--- cmake --preset $tree && cmake --build --preset $tree"
  cmake --preset "$tree" && cmake --build --preset "$tree"
}
test_tree() {
  if [[ $1 == web ]]; then
    # its cases compare with the normal tree's image_dump and gfx_probe
    echo "--- ctest --test-dir build-web -L web"
    ctest --test-dir build-web -L web --output-on-failure --no-tests=error
    return
  fi
  echo "--- ctest --preset $1"
  ctest --preset "$1"
}
# The Wine prefix that every Windows group copies (wineboot, some 10 s),
# made beside the Linux tests; the windows preset's fixture entry then
# finds it ready.
make_wine_prefix() {
  echo "--- ctest --preset windows -R '^e2e_windows_wine_template\$'"
  ctest --preset windows -R '^e2e_windows_wine_template$'
}
start() {
  local step=$1 tree
  shift
  for tree in "$@"; do
    [[ $step == build_tree || $(cat "$logs/$tree.status") == 0 ]] || continue
    ($step "$tree" >>"$logs/$tree.log" 2>&1; echo $? >"$logs/$tree.status") &
  done
}
round() {
  start "$@"
  wait
}

# The Linux trees build while the packages of the Windows and browser
# builds install (on a new machine, a minute or two of downloads); each of
# those two builds starts once its own packages are in, the Windows build
# (the longer) first, once Allegro's source is fetched too: fetching may run
# apt-get update, which would fail beside the browser packages' apt-get.
not_built() {
  echo "FAILED: $2" >"$logs/$1.log"
  echo 1 >"$logs/$1.status"
}
start build_tree "${linux_trees[@]}"
if bash tools/deps.sh windows && bash tools/windows.sh --fetch; then
  start build_tree windows
else
  not_built windows "bash tools/deps.sh windows && bash tools/windows.sh --fetch"
fi
if bash tools/deps.sh web; then
  start build_tree web
else
  not_built web "bash tools/deps.sh web"
fi
wait
start test_tree "${linux_trees[@]}" web
start make_wine_prefix windows
wait
round test_tree windows

failed=()
for tree in "${trees[@]}"; do
  echo
  if [[ $tree == web ]]; then
    echo "=== web: tools/web.sh, then ctest --test-dir build-web -L web"
  else
    echo "=== $tree: the $tree presets (cmake --workflow --preset $tree does the same)"
  fi
  cat "$logs/$tree.log"
  [[ $(cat "$logs/$tree.status" 2>/dev/null) == 0 ]] || failed+=("$tree")
done
echo
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "Some tests FAILED (workflows: ${failed[*]}; logs in build-logs/)"
  exit 1
fi
echo "All tests passed (workflows: ${trees[*]})"
