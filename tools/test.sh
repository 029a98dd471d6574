#!/usr/bin/env bash
# Builds everything and runs every test: the build trees of CMakePresets.json
# (normal, asan, distro, fuzz, windows; see the README's Testing section),
# each by its workflow preset (configure, build, test), all side by side.
# The map reader's fuzzer runs for DOTWICK_FUZZ_SECONDS (default 30).
#
# What a preset cannot express is done here: the packages first
# (tools/deps.sh), and the static Allegro for Windows (tools/windows.sh
# --library) before the windows workflow. Each tree writes its log to
# build-logs/TREE.log; the logs are printed once all have ended, each with
# ctest's own closing lines, then one closing line of this script. The
# status is 1 when any step of any tree failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The trees, the longest first. web: the browser build's workflow (its
# presets and cmake/web.cmake) takes its place here.
trees=(asan normal windows fuzz distro)

bash tools/deps.sh test || exit 1

# Compilers one a core; tests more than one a core, as the end-to-end cases
# mostly wait for the programs (the CPU-heavy entries ask for two slots).
jobs=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
export CTEST_PARALLEL_LEVEL=$((2 * jobs + 2))

logs=$top/build-logs
rm -rf "$logs" && mkdir -p "$logs"

# One tree: its workflow, after what its presets cannot express.
run_tree() {
  local tree=$1
  if [[ $tree == windows ]]; then
    echo "--- bash tools/windows.sh --library: the static Allegro that the windows preset links"
    bash tools/windows.sh --library || { echo "FAILED: bash tools/windows.sh --library"; return 1; }
  fi
  cmake --workflow --preset "$tree"
}

for tree in "${trees[@]}"; do
  (run_tree "$tree" >"$logs/$tree.log" 2>&1; echo $? >"$logs/$tree.status") &
done
wait

failed=()
for tree in "${trees[@]}"; do
  echo
  echo "=== $tree: cmake --workflow --preset $tree"
  cat "$logs/$tree.log"
  [[ $(cat "$logs/$tree.status" 2>/dev/null) == 0 ]] || failed+=("$tree")
done
echo
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "Some tests FAILED (workflows: ${failed[*]}; logs in build-logs/)"
  exit 1
fi
echo "All tests passed (workflows: ${trees[*]})"
