#!/usr/bin/env bash
# Builds the page (tools/web.sh) and the board's server (the normal tree),
# then starts the server on the page's files (build-web/site/, the page
# alone), the store in build/:
#
#   bash tools/board.sh                      # http://127.0.0.1:8765/ (Ctrl-C stops)
#   bash tools/board.sh --listen 127.0.0.1:9000 --db /var/tmp/board.sqlite
#
# Any option is passed to dotwick_board (dotwick_board --help).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${DOTWICK_JOBS:-$(nproc)}

bash "$top/tools/web.sh"
bash "$top/tools/deps.sh" board
cmake -S "$top" -B "$top/build" -DDOTWICK_BOARD=ON >/dev/null
cmake --build "$top/build" -j"$jobs" --target dotwick_board
exec "$top/build/dotwick_board" --pages "$top/build-web/site" --db "$top/build/dotwick-board.sqlite" "$@"
