#!/usr/bin/env bash
# Builds and runs every test: once optimised, once under AddressSanitizer and
# UndefinedBehaviorSanitizer; then the tests that run threads of their own (the ad
# network's) once more under ThreadSanitizer; the sanitizer build for a few seconds in
# a window on a virtual display; then the progress-file reader under the fuzzer.
# Benchmarks are built (not run) to keep them compiling.
#
# Each pass prints one line; a failing pass prints its output in full. The last line is
# "N passed, N failed" over the tests of every pass.
#
# A pass is one line below:  pass NAME command...
# The command either ends its output with "N passed, N failed" (its tests are counted)
# or is counted as one test that passes when it exits with 0.
set -uo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh || exit 1
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs=${GP_JOBS:-$(nproc)}  # GP_JOBS: fewer build and test jobs on a shared machine
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
total_passed=0
total_failed=0

pass() {
  local name=$1
  shift
  local log="$logs/$name.log" began=$SECONDS
  "$@" >"$log" 2>&1
  local rc=$? passed failed
  local counts
  counts=$(grep -E '^[0-9]+ passed, [0-9]+ failed$' "$log" | tail -n 1)
  if [ -n "$counts" ]; then
    passed=${counts%% passed*}
    failed=${counts#*, }
    failed=${failed%% failed}
    [ "$rc" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
  elif [ "$rc" -eq 0 ]; then
    passed=1 failed=0
  else
    passed=0 failed=1
  fi
  if [ "$failed" -ne 0 ]; then
    echo "---- $name: output ----"
    cat "$log"
    echo "---- $name: end of output ----"
  fi
  echo "$name: $passed passed, $failed failed ($((SECONDS - began)) s)"
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failed))
}

# Configures and builds a build folder: build DIR [cmake options...] [-- targets...].
# Quiet unless it fails.
build() {
  local dir=$1 options=() targets=()
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do options+=("$1"); shift; done
  [ $# -gt 0 ] && shift && targets=(--target "$@")
  local out
  out=$(cmake -S . -B "$dir" -G Ninja "${options[@]}" 2>&1 && cmake --build "$dir" -j "$jobs" "${targets[@]}" 2>&1) || {
    echo "$out"
    echo "the build in $dir failed"
    return 1
  }
}

# Builds a folder and runs its CTest tests: ctest_pass DIR [cmake options...].
# Prints the failing tests' output and the counts.
ctest_pass() {
  local dir=$1
  build "$@" || return 1
  local out rc
  out=$(ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" 2>&1)
  rc=$?
  # The passing tests' lines are left out; everything else (a failure's output) is kept.
  [ "$rc" -ne 0 ] && grep -Ev '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^ +Start +[0-9]+: ' <<<"$out"
  local total failed
  total=$(grep -Eo 'tests failed out of [0-9]+' <<<"$out" | grep -Eo '[0-9]+$')
  failed=$(grep -Eo '[0-9]+ tests failed out of' <<<"$out" | grep -Eo '^[0-9]+')
  [ -z "$total" ] && return 1
  echo "$((total - failed)) passed, $failed failed"
  return "$rc"
}

# Runs GoogleTest programs, each with its arguments, and prints what failed and the
# counts over all of them: gtest_sum PROGRAM [arguments...] [-- PROGRAM [arguments...]]...
gtest_sum() {
  local passed=0 failed=0 status=0
  while [ $# -gt 0 ]; do
    local command=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do command+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    local out rc ran bad
    out=$("${command[@]}" --gtest_brief=1 2>&1)
    rc=$?
    ran=$(grep -E '^\[==========\] [0-9]+ tests? from .* ran' <<<"$out" | grep -Eo '[0-9]+' | head -n 1)
    bad=$(grep -E '^\[  FAILED  \] [0-9]+ tests?,' <<<"$out" | grep -Eo '[0-9]+' | head -n 1)
    bad=${bad:-0}
    if [ "$rc" -ne 0 ]; then
      echo "$out"
      status=1
      # A program that stopped before its summary counts as one failed test.
      [ -z "$ran" ] && ran=1 bad=1
      [ "$bad" -eq 0 ] && bad=1
    fi
    passed=$((passed + ran - bad))
    failed=$((failed + bad))
  done
  echo "$passed passed, $failed failed"
  return "$status"
}

# A short run of the sanitizer build (of the asan pass) in a real window on a virtual
# display: the window, its renderer and the shutdown of SDL leave nothing of the game's
# behind (a leak fails the exit code; what SDL and D-Bus keep of their own is listed in
# tools/lsan-window.supp).
asan_window() {
  local data rc
  data=$(mktemp -d)
  env -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/tools/lsan-window.supp:print_suppressions=0 \
    xvfb-run -a -s "-screen 0 1280x1024x24" build-asan/bin/glasspunch --seconds 3 --data-dir "$data"
  rc=$?
  rm -rf "$data"
  return "$rc"
}

# Only the thread tests: the ad network's, and the mesh placing's workers (their test
# program's other tests drive the GL driver, whose own threads are not instrumented).
tsan() {
  build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_SANITIZE_THREAD=ON -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=OFF \
    -DGP_WERROR=ON -- test_platform_ads test_platform_render || return 1
  export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
  gtest_sum build-tsan/tests/platform/ads/test_platform_ads -- build-tsan/tests/platform/render/test_platform_render --gtest_filter='MeshBatch*'
}

# The progress-file reader under libFuzzer for a short, bounded while (clang only). A
# longer run: build-fuzz/progress_fuzz -max_total_time=3600 /tmp/progress-corpus fuzz/corpus
fuzz() {
  if ! command -v clang++ >/dev/null 2>&1; then
    echo "no clang++ on this machine: the fuzz run of the progress-file reader is skipped"
    return 0
  fi
  cmake -S fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ && cmake --build build-fuzz -j "$jobs" || return 1
  local corpus rc
  corpus=$(mktemp -d)
  build-fuzz/progress_fuzz -max_total_time=30 -timeout=5 -artifact_prefix=build-fuzz/ "$corpus" fuzz/corpus
  rc=$?
  rm -rf "$corpus"
  return "$rc"
}

pass optimised ctest_pass build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=ON -DGP_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  pass asan ctest_pass build-asan -DCMAKE_BUILD_TYPE=Debug -DGP_SANITIZE=ON -DGP_BUILD_TESTS=ON -DGP_BUILD_BENCH=OFF -DGP_WERROR=ON
pass asan-window asan_window
pass tsan tsan
pass fuzz fuzz
# The browser build, played in headless Chromium (WebGL2 on SwiftShader) against the
# native headless game: the page, the bot's level, the start scene, touch, the progress
# across a reload, a second tab (tests/app/web/run.sh builds the web build first).
pass web bash tests/app/web/run.sh build
# The Debian package installed into a fresh Debian 12 root (needs root and the archive):
# GP_TEST_PACKAGE=1 bash tools/test.sh, or on its own bash packaging/test-package.sh.
[ "${GP_TEST_PACKAGE:-0}" = 1 ] && pass package bash packaging/test-package.sh

echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
