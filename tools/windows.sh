#!/usr/bin/env bash
# Builds the Windows programs into build-win/: dotwick.exe, dotwick_con.exe
# and the players' zip (dotwick-VERSION-windows.zip), through the "windows"
# preset of CMakePresets.json. With --library, only the static Allegro that
# the preset needs (tools/test.sh builds it so, before the windows workflow);
# with --fetch, only Allegro's source (tools/test.sh fetches it before any
# build starts, as fetching may run apt-get, which fails beside another).
#
# Installs what is missing (tools/deps.sh windows), fetches Debian's source of
# Allegro 4.4 (adding a deb-src entry beside the machine's Debian one when
# there is none), patches it (cmake/allegro-windows.patch) and builds a static
# library for 64-bit Windows once, in build-win/allegro/; later runs reuse it
# until the patch changes.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${DOTWICK_WIN_BUILD:-$top/build-win}
jobs=$(nproc)
toolchain=$top/cmake/mingw-w64.cmake
patch_file=$top/cmake/allegro-windows.patch
allegro_version=4.4.3.1
prefix=$out/allegro

bash "$top/tools/deps.sh" windows

as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo)

# A deb-src entry for each Debian deb entry of the machine, in files of
# their own: deb822 stanzas retyped, one-line entries rewritten.
add_deb_src() {
  local dir=/etc/apt/sources.list.d
  echo "Adding Debian source entries as $dir/dotwick-deb-src.*" >&2
  local own=$dir/dotwick-deb-src
  "${as_root[@]}" rm -f "$own.sources" "$own.list"
  # either kind of file may be missing, which is no failure
  { cat "$dir"/*.sources 2>/dev/null || true; } | awk -v RS= -v ORS='\n\n' \
    '/(^|\n)Types:[^\n]*deb/ && /URIs:[^\n]*debian/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' |
    "${as_root[@]}" tee "$own.sources.new" >/dev/null
  { cat /etc/apt/sources.list "$dir"/*.list 2>/dev/null || true; } | sed -n -E 's/^deb (.*debian.*)$/deb-src \1/p' |
    "${as_root[@]}" tee "$own.list.new" >/dev/null
  local kind found=0
  for kind in sources list; do
    if [[ -s $own.$kind.new ]]; then
      "${as_root[@]}" mv "$own.$kind.new" "$own.$kind"; found=1
    else
      "${as_root[@]}" rm -f "$own.$kind.new"
    fi
  done
  [[ $found -eq 1 ]] || { echo "no Debian entry in /etc/apt to mirror as deb-src" >&2; exit 1; }
  "${as_root[@]}" apt-get update -qq >&2
}

# Debian's original source tarball of Allegro 4.4, checked against its .dsc.
fetch_allegro() {
  local dir=$out/allegro-src
  mkdir -p "$dir"
  local orig=$dir/allegro4.4_$allegro_version.orig.tar.gz
  if [[ ! -f $orig ]]; then
    apt-cache showsrc allegro4.4 >/dev/null 2>&1 || add_deb_src
    # The Debian part of the package is not needed and may be missing: only
    # the original tarball counts.
    (cd "$dir" && apt-get source --download-only -qq allegro4.4 >/dev/null 2>&1) || true
    [[ -f $orig ]] || { echo "apt-get source allegro4.4 gave no $orig" >&2; exit 1; }
  fi
  local dsc
  dsc=$(ls "$dir"/allegro4.4_*.dsc 2>/dev/null | head -1)
  if [[ -n $dsc ]]; then
    local want
    want=$(awk -v f="$(basename "$orig")" '/^Checksums-Sha256:/ { on = 1; next }
      /^[^ ]/ { on = 0 } on && $3 == f { print $1 }' "$dsc")
    [[ $(sha256sum "$orig" | cut -d' ' -f1) == "$want" ]] ||
      { echo "$orig does not match $dsc" >&2; rm -f "$orig"; exit 1; }
  fi
  echo "$orig"
}

build_allegro() {
  local stamp=$prefix/patch.sha256
  local sum
  sum=$(cat "$patch_file" "$toolchain" | sha256sum | cut -d" " -f1)  # what the library is built from
  if [[ -f $prefix/lib/liballeg.a && -f $stamp && $(cat "$stamp") == "$sum" ]]; then
    echo "Allegro for Windows: reusing $prefix"
    return
  fi
  local orig
  orig=$(fetch_allegro)
  echo "Allegro for Windows: building from $orig"
  local src=$out/allegro-src/allegro-$allegro_version
  local log=$out/allegro-build.log  # the library's own warnings stay here
  rm -rf "$src" "$out/allegro-build" "$prefix"
  tar xzf "$orig" -C "$out/allegro-src"
  patch -s -p1 -d "$src" < "$patch_file"
  cmake -S "$src" -B "$out/allegro-build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSHARED=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF >"$log" 2>&1 &&
    cmake --build "$out/allegro-build" -j"$jobs" >>"$log" 2>&1 &&
    cmake --install "$out/allegro-build" >>"$log" 2>&1 ||
    { tail -40 "$log" >&2; echo "building Allegro failed: see $log" >&2; exit 1; }
  echo "$sum" > "$stamp"
}

if [[ ${1:-} == --fetch ]]; then
  orig=$(fetch_allegro)  # as build_allegro calls it
  exit 0
fi
build_allegro
[[ ${1:-} == --library ]] && exit 0
(cd "$top" && cmake --preset windows -B "$out" -DDOTWICK_ALLEGRO_PREFIX="$prefix" >/dev/null)
cmake --build "$out" -j"$jobs"
cmake --build "$out" --target package >/dev/null
echo "Built $out/dotwick.exe, $out/dotwick_con.exe and $(ls "$out"/dotwick-*-windows.zip)"
