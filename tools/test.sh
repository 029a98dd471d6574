#!/usr/bin/env bash
# Builds everything and runs every test: the build trees of CMakePresets.json
# (normal, asan, fuzz, windows, web; see docs/DEVELOPING.md), each by its
# configure, build and test presets, the steps of its workflow preset, all
# trees side by side.
# The map reader's fuzzer runs for DOTWICK_FUZZ_SECONDS (default 30).
#
#   bash tools/test.sh                          # every tree
#   DOTWICK_TREES="normal web" bash tools/test.sh   # those trees only
#   DOTWICK_JOBS=4 bash tools/test.sh           # 4 compilers, 5 tests a tree, 6 Windows (default: the cores)
#
# What a preset cannot express is done here: the packages (tools/deps.sh:
# the Linux trees' first, the others' while those build), and the static
# Allegro for Windows (its source by tools/windows.sh --fetch, the library
# by --library) before the windows tree is configured. A workflow preset of
# CMake 3.25 configures one tree only, so no single workflow covers them.
# The web tree's cases compare with the normal tree's image_dump and
# gfx_probe: alone, it uses the build/ that is there.
#
# One line is printed as each tree's step starts and one as it ends, with
# the time since the start, the result and the step's own time; in between,
# every 30 s (DOTWICK_PROGRESS_SECONDS), how far a build (make's percentage)
# or a tree's tests (how many are done, out of how many) have come. Each tree
# writes its whole log to build-logs/TREE.log; once all have ended, each
# tree's closing lines of ctest are printed, and for a tree that failed the
# output of its failed tests (or the log of its failed step), then one
# closing line of this script. The status is 1 when any step of any tree
# failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The trees, the longest first.
all_trees=(asan normal fuzz windows web)
trees=()
for tree in ${DOTWICK_TREES:-${all_trees[*]}}; do
  [[ " ${all_trees[*]} " == *" $tree "* ]] ||
    { echo "$0: DOTWICK_TREES names no tree $tree (the trees: ${all_trees[*]})" >&2; exit 2; }
  trees+=("$tree")
done
chosen() { [[ " ${trees[*]} " == *" $1 "* ]]; }
linux_trees=()
for tree in asan normal fuzz; do
  chosen "$tree" && linux_trees+=("$tree")
done

# Compilers one a core. Tests more than one a core, as the end-to-end cases
# mostly wait for the programs (the CPU-heavy entries ask for two slots):
# jobs + 1 for each tree, and on a small machine at least 4 a tree and 6
# for the Windows tree. Six cases at once take about 0.6 of a core (Linux
# or Wine), so that jobs + 1 (3 on two cores) would leave the cores mostly
# idle while the cases wait.
jobs=${DOTWICK_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs
test_slots() {
  local floor=4
  [[ $1 == windows ]] && floor=6
  echo $((jobs + 1 > floor ? jobs + 1 : floor))
}

logs=$top/build-logs
rm -rf "$logs" && mkdir -p "$logs"
started=$(date +%s)

# One progress line: the seconds since the start, then the words.
say() {
  printf '[%4d s] %s\n' $(($(date +%s) - started)) "$*"
}

# How far a build or test step of a tree has come, from its log since line
# from: make's last percentage, or ctest's count of the tests done (each
# "k/N Test #..." line ends one) out of the tree's count (its .count file,
# written before ctest starts). Nothing while neither is known.
progress() {
  local tree=$1 step=$2 from=$3 last
  case $step in
    build)
      last=$(tail -n "+$from" "$logs/$tree.log" | grep -o '^\[ *[0-9]*%\]' | tail -n 1 | tr -dc 0-9)
      [[ -n $last ]] && echo "$last %"
      ;;
    test)
      last=$(tail -n "+$from" "$logs/$tree.log" | grep -Eo '^ *[0-9]+/[0-9]+ Test' | tail -n 1)
      if [[ -n $last ]]; then
        last=${last%% Test}
        echo "${last//[ ]/}" | sed 's|/| of |; s|$| done|'
      elif [[ -s $logs/$tree.count ]]; then
        echo "0 of $(cat "$logs/$tree.count") done"
      fi
      ;;
  esac
}

# Every DOTWICK_PROGRESS_SECONDS (default 30) while the step's flag file is
# there and the step's runner (process owner) lives, one line of how far the
# step has come.
tick() {
  local tree=$1 step=$2 from=$3 flag=$4 owner=$5 n=0 every=${DOTWICK_PROGRESS_SECONDS:-30} line
  while [[ -e $flag ]] && kill -0 "$owner" 2>/dev/null; do
    sleep 1
    n=$((n + 1))
    ((n % every == 0)) || continue
    [[ -e $flag ]] || break
    line=$(progress "$tree" "$step" "$from")
    [[ -n $line ]] && say "$tree: $step $line"
  done
}

# Runs one step of a tree (a function below) into the tree's log, between
# its two progress lines, with a line of how far it has come now and then.
# The tree's status file then holds 0, or the failed step's name and the
# log's first line of its output.
run_step() {
  local tree=$1 step=$2 from t0=$(date +%s) flag ticker status=0
  from=$(($(wc -l <"$logs/$tree.log") + 1))
  flag=$logs/$tree.running
  say "$tree: $step ... started"
  : >"$flag"
  tick "$tree" "$step" "$from" "$flag" "$BASHPID" &
  ticker=$!
  (
    lowered "$tree" "$step" && renice -n 10 -p "$BASHPID" >/dev/null
    "step_${step// /_}" "$tree"
  ) >>"$logs/$tree.log" 2>&1 || status=1
  rm -f "$flag"
  wait "$ticker"
  if [[ $status == 0 ]]; then
    say "$tree: $step passed ($(($(date +%s) - t0)) s)"
    echo 0 >"$logs/$tree.status"
  else
    say "$tree: $step FAILED ($(($(date +%s) - t0)) s)"
    echo "${step// /_} $from" >"$logs/$tree.status"
  fi
}

# The steps. Each tree goes through its own, one after another: packages
# (the Windows and browser trees'), build, then tests, the Windows tree's
# after the Wine prefix that its groups copy. The trees go side by side, and
# a tree's tests start once its own build is done. Every step runs at a
# lower priority (niceness 10) but the Windows tree's tests: the programs
# under Wine, which lose short key presses when the processor is slow to
# wake them, take the processor first, and the rest take what they leave.
lowered() {
  [[ $1 != windows || ( $2 != test && $2 != "wine prefix" ) ]]
}
step_packages() {
  echo "--- bash tools/deps.sh $1"
  bash tools/deps.sh "$1" || return
  if [[ $1 == windows ]]; then
    # fetching may run apt-get update, which would fail beside another
    # tree's apt-get: it comes before the browser packages
    echo "--- bash tools/windows.sh --fetch"
    bash tools/windows.sh --fetch
  fi
}
step_build() {
  if [[ $1 == windows ]]; then
    echo "--- bash tools/windows.sh --library: the static Allegro that the windows preset links"
    bash tools/windows.sh --library || return
  fi
  echo "--- cmake --preset $1 && cmake --build --preset $1"
  cmake --preset "$1" && cmake --build --preset "$1"
}
step_test() {
  ctest --preset "$1" -N | sed -n 's/^Total Tests: //p' >"$logs/$1.count"
  echo "--- ctest --preset $1 -j $(test_slots "$1")"
  ctest --preset "$1" -j "$(test_slots "$1")"
}
# The Wine prefix that every Windows group copies (wineboot, some 10 s),
# made beside the Linux tests; the windows preset's fixture entry then
# finds it ready.
step_wine_prefix() {
  echo "--- ctest --preset windows -R '^e2e_windows_wine_template\$'"
  ctest --preset windows -R '^e2e_windows_wine_template$'
}

# A tree's steps from its build on, each once the one before passed. The
# browser tree's tests wait for the normal tree's build, whose image_dump
# and gfx_probe they use.
passed() { [[ $(cat "$logs/$1.status") == 0 ]]; }
tree_from_build() {
  local tree=$1
  run_step "$tree" build
  [[ $tree == normal ]] && : >"$logs/normal.built"
  passed "$tree" || return 0
  if [[ $tree == web ]] && chosen normal; then
    until [[ -e $logs/normal.built ]]; do sleep 1; done
  fi
  [[ $tree == windows ]] && { run_step "$tree" "wine prefix"; passed "$tree" || return 0; }
  run_step "$tree" test
}

for tree in "${trees[@]}"; do
  : >"$logs/$tree.log"
  echo 0 >"$logs/$tree.status"
done
say "the trees: ${trees[*]} (full logs in build-logs/)"
if [[ ${#linux_trees[@]} -ne 0 ]] || chosen web; then
  # the web tree's cases run the Linux programs' helpers and Xvfb
  say "packages of the Linux trees ... started"
  bash tools/deps.sh linux >"$logs/packages.log" 2>&1 ||
    { cat "$logs/packages.log"; say "packages of the Linux trees FAILED"; echo "Some tests FAILED (packages: bash tools/deps.sh linux)"; exit 1; }
  say "packages of the Linux trees passed"
fi

# The Linux trees build while the packages of the Windows and browser
# builds install (on a new machine, a minute or two of downloads, one after
# the other, as two apt-get cannot run at once); each of those two trees
# builds once its own packages are in, the Windows tree (the longer) first.
for tree in "${linux_trees[@]}"; do
  tree_from_build "$tree" &
done
for tree in windows web; do
  chosen "$tree" || continue
  run_step "$tree" packages
  passed "$tree" && tree_from_build "$tree" &
done
wait

# The end: each tree's closing lines of ctest; for a failed tree the output
# of its failed tests, or the log of its failed step but make's progress lines.
failed_tests() {
  awk '/^ *Start +[0-9]+: / { keep = 0; next }
       /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: / { keep = ($0 !~ / Passed +[0-9.]+ sec$/) }
       /^[0-9]+% tests passed/ { exit }
       keep { print }'
}
closing_lines() {
  awk '/^[0-9]+% tests passed/ { n = 0 } { kept[++n] = $0 }
       END { if (n && kept[1] ~ /% tests passed/) for (i = 1; i <= n; ++i) print kept[i] }'
}
failed=()
for tree in "${trees[@]}"; do
  echo
  read -r status from <"$logs/$tree.status"
  if [[ $status == 0 ]]; then
    echo "=== $tree: passed (the $tree presets; cmake --workflow --preset $tree does the same)"
    closing_lines <"$logs/$tree.log"
    continue
  fi
  failed+=("$tree")
  step=${status//_/ }
  echo "=== $tree: $step FAILED (the whole log: build-logs/$tree.log)"
  if [[ $step == test || $step == "wine prefix" ]]; then
    tail -n "+$from" "$logs/$tree.log" | failed_tests
    tail -n "+$from" "$logs/$tree.log" | closing_lines
  else
    tail -n "+$from" "$logs/$tree.log" | grep -v '^\[ *[0-9]*%\] '
  fi
done
echo
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "Some tests FAILED (workflows: ${failed[*]}; logs in build-logs/)"
  exit 1
fi
echo "All tests passed (workflows: ${trees[*]})"
