#!/usr/bin/env bash
# Builds the browser build into build-web/ (index.html and its files, ready for any
# static file host) and serves it on 127.0.0.1.
#   bash tools/web.sh [--build-only] [--port N]
# Installs what it needs (tools/deps.sh --web), builds SDL2 and FreeType for WebAssembly
# from Debian's sources once (tools/web-deps.sh), then the game with emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

serve=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    --port=*) port=${1#--port=} ;;
    -h|--help) sed -n '2,7p' "$0"; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)"; exit 2 ;;
  esac
  shift
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port takes a number"; exit 2 ;; esac

bash tools/deps.sh --web
# emscripten runs on node and needs its acorn, which Debian keeps in /usr/share/nodejs.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export GP_WEB_PREFIX=${GP_WEB_PREFIX:-$HOME/.cache/glasspunch-web/prefix}
bash tools/web-deps.sh

jobs=${GP_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
obj=$root/build-web-obj
out=$root/build-web
if [ ! -f "$obj/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$obj" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGP_WERROR=ON \
    -DGP_WEB_PREFIX="$GP_WEB_PREFIX" -DGP_WEB_OUTPUT="$out" "${launcher[@]}" >/dev/null
fi
cmake --build "$obj" -j "$jobs"
echo "web.sh: the page is in $out"
ls -l "$out" | awk 'NR > 1 { printf "  %8d  %s\n", $5, $9 }'

[ "$serve" -eq 1 ] || exit 0
echo "web.sh: serving at http://127.0.0.1:$port/ (Ctrl-C stops)"
cd "$out"
exec python3 -m http.server "$port" --bind 127.0.0.1
