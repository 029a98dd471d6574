#!/usr/bin/env bash
# Installs the Debian packages that building (play), the board's server
# (board), testing (test), the Linux build trees and their tests alone
# (linux), the Windows build (windows) or the browser build (web) needs,
# only those that are missing.
# Runs apt-get as root, or through sudo.
set -euo pipefail

play_packages=(g++ cmake make pkg-config liballegro4-dev)
# The board's server (board/), built by the test trees or when asked for
# (DOTWICK_BOARD): its HTTP server, its database and the hash its page's
# style is allowed by.
board_packages=("${play_packages[@]}" libcpp-httplib-dev libsqlite3-dev libssl-dev)
linux_packages=("${board_packages[@]}" libgtest-dev libbenchmark-dev clang-14
  libclang-rt-14-dev valgrind xvfb xdotool x11-utils python3
  appstream desktop-file-utils mandoc dpkg-dev python3-xlib python3-pil python3-pytest evilwm)
# The Debian package's build and its check (tests/debian); git for the
# two clones that tests/repro builds and compares, in every tree.
linux_packages+=(build-essential debhelper lintian fakeroot libx11-dev pkgconf git)
test_packages=("${linux_packages[@]}")
# The Windows build, and its tests under Wine.
windows_packages=(cmake make patch g++-mingw-w64-x86-64 wine64 icoutils xvfb xdotool
  x11-utils python3 python3-xlib python3-pil python3-pytest)
windows_packages+=(git)
test_packages+=("${windows_packages[@]}")
# The browser build, and its tests in headless Chromium.
web_packages=(cmake make emscripten chromium python3 python3-websocket python3-xlib python3-pil
  python3-pytest xvfb xdotool x11-utils)
web_packages+=(git)
test_packages+=("${web_packages[@]}")

case "${1:-play}" in
  play) wanted=("${play_packages[@]}") ;;
  board) wanted=("${board_packages[@]}") ;;
  test) wanted=("${test_packages[@]}") ;;
  linux) wanted=("${linux_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  web) wanted=("${web_packages[@]}") ;;
  *) echo "usage: $0 [play|board|test|linux|windows|web]" >&2; exit 2 ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
# sudo resets the environment: the frontend setting goes on its command line.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these packages are missing and installing them needs root:" >&2
    echo "  run this as root, or install sudo, or install them yourself: ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo "${as_root[@]}")
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
