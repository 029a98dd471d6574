#!/usr/bin/env bash
# Regenerates the README pictures in docs/ from captures of the real programs
# under Xvfb: builds them if needed, then runs tests/e2e/pictures.py.
#   tools/pictures.sh [BUILD_DIR]            (default: build/ of the tree)
#   tools/pictures.sh BUILD_DIR --measure    (prints the CPU figures instead)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true
cmake -S "$top" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)" --target dotwick dotwick_con image_dump
exec /usr/bin/python3 "$top/tests/e2e/pictures.py" --build "$build" --out "$top/docs" "$@"
