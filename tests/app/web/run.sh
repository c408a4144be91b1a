#!/usr/bin/env bash
# The browser build's test pass: builds the web build (and, the first time, the SDL2 +
# FreeType prefix it links), then plays it in headless Chromium against the native
# headless game. Needs the native build in build/ (tools/test.sh builds it first).
#   bash tests/app/web/run.sh [build-dir]
# Ends with "N passed, N failed"; exits non-zero when a check failed.
set -euo pipefail
cd "$(dirname "$0")/../../.."
native=${1:-build}/bin/glasspunch
bash tools/deps.sh --web
bash tools/web.sh --build-only
# Debian's python3 holds python3-websocket (a python3 earlier on PATH may not).
exec /usr/bin/python3 tests/app/web/test_web.py --web build-web --native "$native" --out build-web-test
