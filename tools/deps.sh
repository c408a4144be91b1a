#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# As root it installs what is missing; otherwise it prints the apt-get line and fails.
# With --web it adds what the browser build needs (tools/web.sh passes it).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libfreetype-dev fonts-dejavu-core libx11-dev libxext-dev
  libepoxy-dev libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev
  libgl1-mesa-dri libegl-mesa0 libegl1 libgles2
  libnotify-bin libglib2.0-bin xvfb xauth
  help2man mmdebstrap lintian
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
)
if [ "${1:-}" = "--web" ]; then
  # emscripten (and node's acorn it uses), dpkg-dev for apt-get source, the font
  # subsetter, and the browser the web build is tested in.
  packages+=(emscripten node-acorn dpkg-dev fonttools python3-fonttools chromium python3-websocket)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install -y ${missing[*]}"
  exit 1
fi
