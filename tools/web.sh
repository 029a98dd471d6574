#!/usr/bin/env bash
# Builds the browser version into build-web/: the page (index.html, page.js,
# touch.js, its manifest, icons and service worker), the program as
# dotwick.js and dotwick.wasm, and the shipped maps in maps/.
# Installs what is missing first (tools/deps.sh web).
#
#   bash tools/web.sh          # build
#   bash tools/web.sh serve    # build, then serve it on 127.0.0.1 until Ctrl-C
#
# It serves on 127.0.0.1 alone: browsers allow a service worker there (as on
# https), so the page served this way installs and plays offline. It serves
# as a host should (tools/web_serve.py): Cache-Control: no-cache, so that a
# browser never mixes a rebuilt page with the old one, and gzip.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$top/build-web
jobs=${DOTWICK_JOBS:-$(nproc)}

bash "$top/tools/deps.sh" web

# The web preset (Emscripten's tool chain, build-web/), warnings not errors
# unless DOTWICK_WERROR=ON asks for it as the test presets do.
cd "$top"
cmake --preset web -DDOTWICK_WERROR="${DOTWICK_WERROR:-OFF}" >/dev/null
cmake --build --preset web -j"$jobs"
echo "Built $out: index.html, page.js, touch.js, keep.js, demo.js, dotwick.js, dotwick.wasm, maps/, manifest.webmanifest, icons/, sw.js"

if [[ "${1:-}" == serve ]]; then
  port=${DOTWICK_WEB_PORT:-8018}
  exec /usr/bin/python3 "$top/tools/web_serve.py" "$port" "$out"
fi
