#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2 and FreeType) for WebAssembly from
# Debian's own source packages, into a prefix that later builds reuse:
#   ${GP_WEB_PREFIX:-$HOME/.cache/glasspunch-web/prefix}
# Nothing is fetched from outside Debian's archive (emscripten's own ports download from
# the internet). Once the prefix is built this is a no-op.
# Needs emscripten and dpkg-dev (tools/deps.sh --web installs them) and, for
# `apt-get source`, a deb-src entry for the archive the machine already uses: as root the
# script adds one when it is missing.
set -euo pipefail

prefix=${GP_WEB_PREFIX:-$HOME/.cache/glasspunch-web/prefix}
work=${GP_WEB_SRC:-$(dirname "$prefix")/src}
stamp=$prefix/.glasspunch-web-deps
# The versions Debian 12 ships; the stamp records what the prefix holds.
want="sdl2=2.26 freetype=2.12 threads=off"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi

# emscripten runs on node and needs its acorn, which Debian keeps in /usr/share/nodejs
# (a node from elsewhere on PATH does not look there).
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
command -v emcmake >/dev/null || { echo "web-deps: emscripten is missing (run tools/deps.sh --web)"; exit 1; }

ensure_deb_src() {
  if apt-get source --print-uris libsdl2 >/dev/null 2>&1; then
    return 0
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "web-deps: apt-get source needs a deb-src entry; add one for your archive (as root this script does)"
    exit 1
  fi
  # The same archive and suites as the binary entries, as source entries.
  local out=/etc/apt/sources.list.d/glasspunch-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$out"
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
      > /etc/apt/sources.list.d/glasspunch-deb-src.list
  else
    echo "web-deps: no apt source entry found to copy"; exit 1
  fi
  apt-get update -qq
}

# Unpacks the Debian source package $1 in $work and prints its folder.
unpack() {
  local pkg=$1 dir
  dir=$(find "$work/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)
  if [ -z "$dir" ]; then
    mkdir -p "$work/$pkg"
    (cd "$work/$pkg" && apt-get source -qq "$pkg" >/dev/null)
    dir=$(find "$work/$pkg" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  fi
  echo "$dir"
}

ensure_deb_src
mkdir -p "$work" "$prefix"
jobs=${GP_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}

sdl=$(unpack libsdl2)
case "$(basename "$sdl")" in libsdl2-2.26.*) ;; *) echo "web-deps: expected SDL2 2.26.x, got $sdl"; exit 1;; esac
echo "web-deps: SDL2 from $(basename "$sdl")"
rm -rf "$work/build-sdl2"
# No threads: the page must run on any static host, without cross-origin isolation.
emcmake cmake -S "$sdl" -B "$work/build-sdl2" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF -DSDL2_DISABLE_SDL2MAIN=ON >/dev/null
cmake --build "$work/build-sdl2" -j "$jobs" >/dev/null
cmake --install "$work/build-sdl2" >/dev/null

ft=$(unpack freetype)
case "$(basename "$ft")" in freetype-2.12.*) ;; *) echo "web-deps: expected FreeType 2.12.x, got $ft"; exit 1;; esac
echo "web-deps: FreeType from $(basename "$ft")"
rm -rf "$work/build-freetype"
# Only what the glyph atlas uses: TrueType outlines, no compressed fonts, no shaping.
emcmake cmake -S "$ft" -B "$work/build-freetype" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$work/build-freetype" -j "$jobs" >/dev/null
cmake --install "$work/build-freetype" >/dev/null

echo "$want" > "$stamp"
echo "web-deps: prefix ready in $prefix"
