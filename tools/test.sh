#!/usr/bin/env bash
# Builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the tests that run threads of their own (the ad
# network's) once more under ThreadSanitizer. Benchmarks are built (not run) to keep
# them compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=ON -DGP_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGP_SANITIZE=ON -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=OFF -DGP_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

# Only the thread tests: the ad network's, and the mesh placing's workers (their test
# program's other tests drive the GL driver, whose own threads are not instrumented).
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_SANITIZE_THREAD=ON -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=OFF -DGP_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target test_adnetwork test_render
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/adnetwork/test_adnetwork
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 build-tsan/tests/render/test_render --gtest_filter='MeshBatch*'

# The progress-file reader under libFuzzer for a short, bounded while (clang only). A
# longer run: build-fuzz/progress_fuzz -max_total_time=3600 /tmp/progress-corpus fuzz/corpus
if command -v clang++ >/dev/null 2>&1; then
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j "$jobs"
  corpus=$(mktemp -d)
  build-fuzz/progress_fuzz -max_total_time=30 -timeout=5 -artifact_prefix=build-fuzz/ "$corpus" fuzz/corpus
  rm -rf "$corpus"
else
  echo "fuzz: no clang++ on this machine, the fuzz run of the progress-file reader is skipped"
fi

# The browser build, played in headless Chromium (WebGL2 on SwiftShader) against the
# native headless game: the page, the bot's level, the start scene, touch, the progress
# across a reload, a second tab.
bash tests/web/run.sh build
