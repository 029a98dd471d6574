#!/usr/bin/env bash
# Builds the game and starts it. Pass "con" to start the console build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/tools/deps.sh" play
# A new tree is optimised with debug information (CMakeLists.txt); one that
# the normal preset made keeps its flags.
cmake -S "$top" -B "$top/build" >/dev/null
cmake --build "$top/build" -j"$(nproc)"  # what installing puts down, so "cmake --install build" can follow
cd "$top/build"  # the maps lie beside the programs
if [[ "${1:-}" == con ]]; then exec ./dotwick_con; else exec ./dotwick; fi
