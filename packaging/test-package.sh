#!/usr/bin/env bash
# The Debian package as a player gets it: builds the .deb, checks it with lintian, makes
# a fresh Debian 12 root with mmdebstrap (from the machine's own apt mirror), installs
# the package there with apt-get and plays in it without a display: the demo, a
# screenshot and three levels of the bot. Run as root (mmdebstrap's root mode):
#   bash packaging/test-package.sh [BUILD_DIR]     (default: build-package)
# Prints "N passed, N failed" last, so tools/test.sh can run it as a pass.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
passed=0
failed=0
check() {  # check NAME command...: one line, and the output of a failure
  local name=$1 out
  shift
  if out=$("$@" 2>&1); then
    echo "ok: $name"
    passed=$((passed + 1))
  else
    echo "FAILED: $name"
    echo "$out"
    failed=$((failed + 1))
  fi
}
finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
  exit
}

package() {
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGP_BUILD_TESTS=OFF -DGP_BUILD_BENCH=OFF -DGP_WERROR=ON &&
    cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" &&
    rm -f "$build"/glasspunch_*.deb &&
    (cd "$build" && cpack -G DEB)
}
check "the package builds" package || finish
deb=$(ls "$build"/glasspunch_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || finish
check "lintian finds no error" lintian --fail-on error "$deb"

# The Debian archive as this machine's apt reaches it: its deb822 files and sources.list.
mirrors=()
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && grep -qE '^Types:.*\bdeb\b' "$f" && mirrors+=("$f")
done
[ -s /etc/apt/sources.list ] && grep -qE '^deb ' /etc/apt/sources.list && mirrors+=(/etc/apt/sources.list)
[ ${#mirrors[@]} -gt 0 ] || mirrors=(http://deb.debian.org/debian)

root=$(mktemp -d /tmp/glasspunch-root.XXXXXX)
trap 'rm -rf "$root"' EXIT
cp "$deb" "$root/glasspunch.deb"
# In the root: apt-get installs the package; then the demo (no display: it falls back to
# the headless demo and its picture of the start), a screenshot, three levels of the bot.
# Each step leaves its output and exit code in /results for the checks below.
play='
mkdir -p /results && cd /results
step() { name=$1; shift; "$@" > "$name.out" 2>&1; echo $? > "$name.rc"; }
step install apt-get install -y --no-install-recommends /tmp/glasspunch.deb
step demo env -u DISPLAY -u WAYLAND_DISPLAY /usr/games/glasspunch
step screenshot /usr/games/glasspunch --headless --screenshot /results/shot.png --at 1
step bot /usr/games/glasspunch --headless --autoplay --levels 3
step version /usr/games/glasspunch --version
step manual sh -c "test -s /usr/share/man/man6/glasspunch.6.gz"
'
made() {
  mmdebstrap --variant=apt --quiet bookworm "$root/tree" "${mirrors[@]}" \
    --customize-hook='copy-in '"$root"'/glasspunch.deb /tmp' \
    --customize-hook='chroot "$1" sh -c '"'$play'"
}
check "a fresh Debian 12 root is made and the package goes in" made || finish
results=$root/tree/results
# GP_PACKAGE_RESULTS=DIR keeps what the runs wrote (outputs, the pictures) for a look.
[ -n "${GP_PACKAGE_RESULTS:-}" ] && mkdir -p "$GP_PACKAGE_RESULTS" && cp -r "$results"/. "$GP_PACKAGE_RESULTS"/
ran() {  # ran STEP [text the output holds]
  local rc
  rc=$(cat "$results/$1.rc" 2>/dev/null) || return 1
  cat "$results/$1.out"
  [ "$rc" -eq 0 ] || return 1
  [ $# -lt 2 ] || grep -qF -- "$2" "$results/$1.out"
}
check "apt-get install ./glasspunch.deb" ran install
check "the demo runs without a display" ran demo "running the headless demo"
check "the demo wrote its picture of the start" test -s "$results/glasspunch-start.png"
check "a screenshot without a display" test -s "$results/shot.png"
check "the screenshot run ends well" ran screenshot
check "the bot plays three levels" ran bot "level 3 episode 3"
check "--version" ran version "glasspunch "
check "the manual page is installed" ran manual
finish
