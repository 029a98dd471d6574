#!/usr/bin/env bash
# Makes the options' parts of README.md and data/keys.txt anew from the
# option table (game/options.cpp): builds dotwick_option_docs in the normal
# tree (build/, configured by its preset when it is missing) and runs it
# over the source tree. The manual page's parts are made by the build.
#
#   bash tools/docs.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
[[ -f build/CMakeCache.txt ]] || cmake --preset normal >/dev/null
cmake --build build --target dotwick_option_docs -j "${DOTWICK_JOBS:-4}" >/dev/null
build/dotwick_option_docs sources "$top"
