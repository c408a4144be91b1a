#!/usr/bin/python3
"""The browser build, played in Debian's headless Chromium (WebGL2 on SwiftShader) and
held against the native headless game of the same seed, taps and choice.

  test_web.py --web build-web --native build/bin/glasspunch [--out DIR]

Prints one line per check and, last, "N passed, N failed"; exits 1 when a check failed."""

import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

# The bot's run: the same on both sides.
SEED, TAPS, CHOICE = 7, 12, "collect"
# The start scene's picture: a fixed seed and game time.
SHOT_SEED, SHOT_AT = 3, 1.0
# A phone in portrait: 540 x 960 CSS pixels at 2 device pixels each (the page draws at
# most 2 device pixels per CSS pixel), a canvas of the 1080 x 1920 of the native
# screenshots.
VIEW_W, VIEW_H, VIEW_SCALE = 540, 960, 2.0

# How the two builds may differ, figure by figure. Both run the same code with the same
# fixed frame time; the native game's sin, cos, pow and exp come from glibc and the
# page's from emscripten's musl, which may round a result differently in its last bit.
# The bot's figures (level, power, taps, panes, multiplier, collect, gold) and every
# whole number, flag and text of the state dump must agree exactly: a last-bit rounding
# cannot move them in these runs (the native bot plays the same level at 30 to 60
# frames a second). The state's floats (positions, times, alphas) may differ by
# FLOAT_TOLERANCE, room for such roundings; in this run they agree to the bit.
EXACT_FIGURES = ("level", "episode", "power", "taps", "panes", "multiplier", "collect", "gold", "outcome")
FLOAT_TOLERANCE = 1e-4
# Picture of the start scene. The two rasterizers (SwiftShader in the browser, the
# native build's GL driver) place edge pixels and blend a little differently, so the
# pictures are held against each other in squares of BLOCK x BLOCK pixels: the share of
# squares whose mean colour differs by more than PIXEL_FUZZ (of 255) in a channel, and
# the mean difference of all pixels, may not pass these.
BLOCK = 4
PIXEL_FUZZ = 24
# The text's edges come out a little crisper in the page than natively (about 0.9 % of
# the squares, mean 0.95). Not the fonts: the page's FreeType and the subset fonts give
# the bitmaps of Debian's FreeType and full fonts (to one step of one pixel); the soft
# edge is the rasterizer's, as the text shader widens it by the distance's screen-space
# derivative (fwidth), which SwiftShader and the native driver work out differently. A
# label, a button or a model missing or moved is several times that.
SHOT_DIFFERENT_SHARE = 0.0125
SHOT_MEAN_ERROR = 1.25

BOT_LINE = re.compile(
    r"^level (?P<level>\d+) episode (?P<episode>\d+) power (?P<power>\d+)"
    r"(?: taps (?P<taps>\d+) panes (?P<panes>\d+) multiplier (?P<multiplier>[\d.]+)"
    r" collect (?P<collect>\d+))? gold (?P<gold>\d+) (?P<outcome>finished|lost)$")


class Page:
    """The page's own interface for scripts (web/page/page.js): its state dump, its
    progress file, whether it runs, stands or was refused. One place, so that a renamed
    call is one edit."""

    STATE = "JSON.stringify(Module.gpState())"
    PROGRESS = ("(() => { const b = Module.gpProgressBytes(); if (!b) return null; let s = '';"
                " for (const x of b) s += String.fromCharCode(x); return btoa(s); })()")
    READY = "typeof Module === 'object' && Module.gpReady === true"
    REFUSED = "typeof Module === 'object' && Module.gpRefused === true"
    STANDING = "Module.gpRunOver()"
    # Counts the page's animation frames, put in before the page's own scripts.
    FRAME_COUNTER = """
      window.__frames = 0;
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => raf((t) => { ++window.__frames; cb(t); });
    """
    FRAMES = "window.__frames"

    def __init__(self, tab):
        self.tab = tab
        tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": self.FRAME_COUNTER})

    def ready(self, timeout=90):
        """Waits for the game to run; a page that throws or logs an error on the way
        fails at once, with what it said."""
        deadline = time.monotonic() + timeout
        before = len(self.tab.errors())
        while not self.tab.evaluate(self.READY):
            bad = self.tab.errors()[before:]
            if bad or time.monotonic() > deadline:
                raise AssertionError(f"the game did not start: {bad[:3] if bad else f'not running after {timeout} s'}")
            time.sleep(0.1)

    def state(self):
        return json.loads(self.tab.evaluate(self.STATE))

    def progress(self):
        b64 = self.tab.evaluate(self.PROGRESS)
        return None if b64 is None else base64.b64decode(b64)


def url(server, **options):
    query = "&".join(f"{k}={v}" for k, v in options.items())
    return server.url + "index.html" + ("?" + query if query else "")


# --- the native side ---

def native_bot(native, assets, data):
    cmd = [native, "--headless", "--autoplay", "--levels", "1", "--seed", str(SEED), "--taps", str(TAPS),
           "--choice", CHOICE, "--data-dir", data, "--state-json", os.path.join(data, "state.json")]
    if assets:
        cmd += ["--assets", assets]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    lines = [m.groupdict() for m in map(BOT_LINE.match, out.splitlines()) if m]
    with open(os.path.join(data, "state.json")) as f:
        state = json.load(f)
    with open(os.path.join(data, "player.fun"), "rb") as f:
        progress = f.read()
    return lines, state, progress


def native_shot(native, assets, data, path):
    # The bot rides along as on the page (its fixed frame time), and has not moved yet.
    cmd = [native, "--headless", "--autoplay", "--seed", str(SHOT_SEED), "--data-dir", data, "--screenshot", path,
           "--at", str(SHOT_AT), "--seconds", str(SHOT_AT)]
    if assets:
        cmd += ["--assets", assets]
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    subprocess.run(cmd, capture_output=True, check=True, env=env)


# --- pictures, compared in the browser's own decoder ---

COMPARE_JS = """
(async () => {
  const pixels = async (name) => {
    const bitmap = await createImageBitmap(await (await fetch(name, {cache: 'no-store'})).blob());
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    return g.getImageData(0, 0, bitmap.width, bitmap.height);
  };
  const a = await pixels(%r), b = await pixels(%r), fuzz = %d, block = %d;
  if (a.width !== b.width || a.height !== b.height)
    return {error: `picture sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`};
  const w = a.width, h = a.height, bw = Math.floor(w / block), bh = Math.floor(h / block);
  let total = 0, off = 0;
  for (let i = 0; i < a.data.length; i += 4)
    for (let k = 0; k < 3; ++k) total += Math.abs(a.data[i + k] - b.data[i + k]);
  for (let by = 0; by < bh; ++by)
    for (let bx = 0; bx < bw; ++bx) {
      let most = 0;
      for (let k = 0; k < 3; ++k) {
        let sa = 0, sb = 0;
        for (let y = by * block; y < (by + 1) * block; ++y)
          for (let x = bx * block; x < (bx + 1) * block; ++x) {
            const i = 4 * (y * w + x) + k;
            sa += a.data[i];
            sb += b.data[i];
          }
        most = Math.max(most, Math.abs(sa - sb) / (block * block));
      }
      if (most > fuzz) ++off;
    }
  return {share: off / (bw * bh), mean: total / (3 * w * h)};
})()
"""


def picture_difference(browser, folder, a, b):
    """(share of BLOCK x BLOCK squares whose mean colour is off by more than PIXEL_FUZZ in a
    channel, mean absolute error of the pixels) of two PNGs in folder."""
    server = cdp.StaticServer(folder)
    tab = browser.new_tab(server.url)
    try:
        r = tab.evaluate(COMPARE_JS % (a, b, PIXEL_FUZZ, BLOCK))
    finally:
        tab.close()
        server.close()
    if "error" in r:
        raise AssertionError(r["error"])
    return r["share"], r["mean"]


# --- the checks ---

class Checks:
    def __init__(self):
        self.passed, self.failed = 0, 0

    def run(self, name, fn):
        began = time.monotonic()
        try:
            note = fn()
            self.passed += 1
            print(f"  ok    {name} ({time.monotonic() - began:.1f} s){': ' + note if note else ''}", flush=True)
            return True
        except Exception as e:  # a failed check reports and the others still run
            self.failed += 1
            print(f"  FAIL  {name} ({time.monotonic() - began:.1f} s): {e}", flush=True)
            if os.environ.get("GP_WEB_TRACE"):
                traceback.print_exc()
            return False


def expect(cond, message):
    if not cond:
        raise AssertionError(message)


def no_errors(tab, what):
    bad = tab.errors()
    kinds = sorted(set(bad), key=bad.index)
    expect(not bad, f"{what}: {len(bad)} console error(s) or exception(s), {len(kinds)} different: {kinds[:3]}")


def compare_bot_line(web, native):
    wrong = [f"{k} {web.get(k)} (native {native.get(k)})" for k in EXACT_FIGURES if web.get(k) != native.get(k)]
    expect(not wrong, "the bot's level differs: " + ", ".join(wrong))


def compare_state(web, native, path=""):
    """The figures of two state dumps that differ (floats within FLOAT_TOLERANCE)."""
    out = []
    if isinstance(native, dict):
        for k in sorted(set(web) | set(native)):
            if k not in web or k not in native:
                out.append(f"{path}{k} only on one side")
            else:
                out += compare_state(web[k], native[k], f"{path}{k}.")
    elif isinstance(native, list) and isinstance(web, list) and len(web) == len(native):
        for i, (w, n) in enumerate(zip(web, native)):
            out += compare_state(w, n, f"{path}{i}.")
    elif isinstance(native, float) or isinstance(web, float):
        if not isinstance(web, (int, float)) or not isinstance(native, (int, float)) or abs(web - native) > FLOAT_TOLERANCE:
            out.append(f"{path[:-1]} {web!r} (native {native!r})")
    elif web != native:
        out.append(f"{path[:-1]} {web!r} (native {native!r})")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", required=True, help="the folder of the web build (index.html and its files)")
    ap.add_argument("--native", required=True, help="the native game binary")
    ap.add_argument("--assets", default="", help="the native game's data folder, when not its default")
    ap.add_argument("--out", default="", help="keep screenshots and logs here")
    args = ap.parse_args()
    out = args.out or tempfile.mkdtemp(prefix="gp-web-test-")
    os.makedirs(out, exist_ok=True)
    checks = Checks()
    began = time.monotonic()

    try:
        data = tempfile.mkdtemp(prefix="gp-web-native-")
        lines, native_state, native_progress = native_bot(args.native, args.assets, data)
        expect(len(lines) == 1, f"the native bot printed {len(lines)} level lines")
        native_line = lines[0]
        shot_data = tempfile.mkdtemp(prefix="gp-web-native-")
        native_png = os.path.join(shot_data, "start.png")
        native_shot(args.native, args.assets, shot_data, native_png)
    except (OSError, subprocess.CalledProcessError, AssertionError) as e:
        print(f"  FAIL  the native game's runs to hold the page against: {e}")
        print("0 passed, 1 failed")
        return 1

    server = cdp.StaticServer(args.web)
    try:
        with cdp.Browser(VIEW_W, VIEW_H, VIEW_SCALE) as browser:
            bot_checks(checks, browser, server, native_line, native_state, native_progress, out)
        with cdp.Browser(VIEW_W, VIEW_H, VIEW_SCALE) as browser:
            scene_checks(checks, browser, server, native_png, out)
    finally:
        server.close()
    print(f"web test: {time.monotonic() - began:.0f} s")
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 1 if checks.failed else 0


def bot_checks(checks, browser, server, native_line, native_state, native_progress, out):
    """One fresh profile: the bot plays level 1; a second tab is refused while it plays;
    the progress survives a reload."""
    tab = browser.new_tab()
    page = Page(tab)

    def loads():
        tab.navigate(url(server, seed=SEED, autoplay=1, levels=1, taps=TAPS, choice=CHOICE))
        page.ready()
        time.sleep(1.0)
        no_errors(tab, "the page's first second")

    if not checks.run("the page loads and draws, no console error or exception", loads):
        return

    def second_tab():
        # In a window of its own: both pages on screen, so the first one must draw on.
        other = browser.new_tab(url(server), new_window=True)
        try:
            other.wait_for(Page.REFUSED, timeout=60)
            time.sleep(0.5)
            expect(not other.evaluate(Page.READY), "the second tab runs the game too")
            said = other.evaluate("document.body.innerText")
            expect("another tab" in said, f"the second tab does not say why it does not play: {said!r}")
            expect(tab.evaluate(Page.READY), "the first tab stopped")
            f0 = tab.evaluate(Page.FRAMES)
            try:
                tab.wait_for(f"{Page.FRAMES} >= {f0 + 10}", timeout=10)
            except cdp.CdpError:
                raise AssertionError("the first tab no longer draws") from None
        finally:
            other.close()

    checks.run("a second tab of the game is refused, the first plays on", second_tab)

    def bot_level():
        text = tab.wait_console(lambda t: BOT_LINE.match(t.strip()) is not None, timeout=240)
        web_line = BOT_LINE.match(text.strip()).groupdict()
        compare_bot_line(web_line, native_line)
        return text.strip()

    if not checks.run("the bot plays level 1 as the native game does", bot_level):
        return

    def same_state():
        # The page stands still once the bot is done, as the native run ends there.
        tab.wait_for(Page.STANDING, timeout=30)
        web_state = page.state()
        with open(os.path.join(out, "state-web.json"), "w") as f:
            json.dump(web_state, f, indent=2, sort_keys=True)
        wrong = compare_state(web_state, native_state)
        expect(not wrong, f"{len(wrong)} figure(s) differ: " + "; ".join(wrong[:8]))

    checks.run("the state after the level agrees with the native game's", same_state)

    def same_progress():
        web = page.progress()
        expect(web is not None, "no progress file in the page")
        expect(web == native_progress, f"progress file differs: {len(web)} bytes, native {len(native_progress)}")

    checks.run("the progress file has the native game's bytes", same_progress)

    def reload():
        # A fresh start in the same tab: what it knows comes back from IndexedDB only.
        # (Each start writes the file again with that start's own draws, so its bytes
        # may change; the progress in it may not.)
        tab.navigate(url(server))
        page.ready()
        time.sleep(0.5)
        s = page.state()
        kept = {k: native_state.get(k) for k in ("levelInfo", "goldInfo", "goldLevelInfo", "boxLevelInfo")}
        now = {k: s.get(k) for k in kept}
        expect(now == kept, f"after the reload {now}, kept {kept}")
        expect(page.progress() is not None, "no progress file after the reload")

    checks.run("progress survives a reload", reload)
    checks.run("no console error or exception in the whole of it", lambda: no_errors(tab, "the page"))


HIDE_PAGE_CONTROLS = """
  (() => { const c = Module.canvas;
    for (const e of document.querySelectorAll('body *'))
      if (!e.contains(c) && !c.contains(e)) e.style.visibility = 'hidden'; })()
"""


def scene_checks(checks, browser, server, native_png, out):
    tab = browser.new_tab()
    page = Page(tab)

    def start_scene():
        # With autoplay the page steps the native driver's fixed frame time, and with
        # seconds it stands still at that game time, drawing the same frame.
        tab.navigate(url(server, seed=SHOT_SEED, autoplay=1, seconds=SHOT_AT))
        page.ready()
        tab.wait_for(Page.STANDING, timeout=60)
        # The picture is the game's: the page's own controls over the canvas are hidden.
        tab.evaluate(HIDE_PAGE_CONTROLS)
        time.sleep(0.5)
        tab.screenshot(os.path.join(out, "start-web.png"))
        shutil.copyfile(native_png, os.path.join(out, "start-native.png"))
        share, mean = picture_difference(browser, out, "start-web.png", "start-native.png")
        expect(share <= SHOT_DIFFERENT_SHARE and mean <= SHOT_MEAN_ERROR,
               f"{share:.2%} of the 4 x 4 squares differ by more than {PIXEL_FUZZ}, mean error {mean:.2f} "
               f"(allowed {SHOT_DIFFERENT_SHARE:.2%}, {SHOT_MEAN_ERROR}); the pictures: {out}/start-web.png, "
               f"{out}/start-native.png")
        return f"{share:.3%} of the 4 x 4 squares off by more than {PIXEL_FUZZ}, mean error {mean:.2f}"

    checks.run("the start scene looks as the native one", start_scene)

    def touch():
        tab.navigate(url(server, seed=SEED))
        page.ready()
        # The play button answers once the menu has slid in.
        time.sleep(1.5)
        s = page.state()
        expect(s["largePlayButton"] and s["runnerPosition"][2] == 0, "the game did not start in its menu")
        # PLAY: 580 x 210 pixels of the 1080 x 1920 screen around (540, 710).
        tab.tap(540 / VIEW_SCALE, 710 / VIEW_SCALE, hold=0.1)
        tab.wait_for("!Module.gpState().largePlayButton", timeout=10)
        time.sleep(0.5)
        s = page.state()
        expect(s["runnerPosition"][2] > 0, "PLAY was pressed but the runner does not run")
        # Hold and move: the runner follows the finger to either side.
        x0 = s["runnerPosition"][0]
        y, mid = 1400 / VIEW_SCALE, VIEW_W / 2
        tab.drag([(mid + dx, y) for dx in range(0, -161, -10)])
        time.sleep(0.3)
        x_left = page.state()["runnerPosition"][0]
        tab.drag([(mid + dx, y) for dx in range(0, 161, 10)])
        time.sleep(0.3)
        x_right = page.state()["runnerPosition"][0]
        expect(x_left < x0 - 0.1, f"dragging left moved the runner from {x0:.2f} to {x_left:.2f}")
        expect(x_right > x_left + 0.1, f"dragging right moved the runner from {x_left:.2f} to {x_right:.2f}")
        no_errors(tab, "touch play")
        return f"runner x {x0:.2f} → {x_left:.2f} → {x_right:.2f}"

    checks.run("touch presses PLAY and steers", touch)


if __name__ == "__main__":
    sys.exit(main())
