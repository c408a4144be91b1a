#!/usr/bin/env bash
# Builds the game and starts it: a window where a display exists, otherwise a
# headless demo that writes a screenshot of the start scene (glasspunch-start.png).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF >/dev/null
cmake --build build --target glasspunch
exec ./build/bin/glasspunch "$@"
