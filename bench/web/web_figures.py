#!/usr/bin/python3
"""The browser build's figures, all measured in one run, against a one-triangle SDL2 +
WebGL2 page built from bench/web/triangle.cpp against the same SDL2 prefix:

  - transfer size, gzip -6, of the wasm, the script and the data (and the rest of the page)
  - time to the first frame in headless Chromium (WebGL2 on SwiftShader)
  - frame rate and main-thread time per frame, in the menu and in a run

  web_figures.py --web build-web [--prefix DIR] [--loads N] [--seconds S] [--markdown]

The page is served from 127.0.0.1 with no caching; each load is a new tab. The first
frame is the end of the first animation-frame task that draws (a draw call on the
WebGL2 context inside an animation-frame callback: draws made while the page starts, to
warm up the driver, show nothing), counted from the navigation's start."""

import argparse
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "app", "web"))
import cdp  # noqa: E402

# Put in every page before its own scripts: times the animation-frame callbacks and
# notes the first draw call on a WebGL2 context.
PROBE = r"""
(() => {
  const b = window.__bench = {firstDraw: 0, firstFrame: 0, frames: [], recording: false};
  let inFrame = false;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((ts) => {
    const t0 = performance.now();
    inFrame = true;
    try { cb(ts); } finally {
      inFrame = false;
      if (b.recording) b.frames.push([t0, performance.now() - t0]);
    }
  });
  const mark = () => {
    if (b.firstDraw || !inFrame) return;
    b.firstDraw = performance.now();
    queueMicrotask(() => { b.firstFrame = performance.now(); });
  };
  const proto = WebGL2RenderingContext.prototype;
  for (const name of ['drawArrays', 'drawElements', 'drawArraysInstanced', 'drawElementsInstanced', 'drawRangeElements']) {
    const f = proto[name];
    proto[name] = function (...a) { mark(); return f.apply(this, a); };
  }
})();
"""


def build_triangle(prefix, out):
    os.makedirs(out, exist_ok=True)
    env = dict(os.environ)
    env["NODE_PATH"] = (env["NODE_PATH"] + ":" if env.get("NODE_PATH") else "") + "/usr/share/nodejs"
    # As the game's page is built (a Release build: -O2, cmake/Web.cmake; its memory settings).
    flags = os.environ.get("GP_WEB_BENCH_FLAGS", "-O2").split()
    subprocess.run(["em++", "-std=c++17", *flags, os.path.join(HERE, "triangle.cpp"),
                    f"-I{prefix}/include/SDL2", f"-L{prefix}/lib", "-lSDL2",
                    "-sMIN_WEBGL_VERSION=2", "-sMAX_WEBGL_VERSION=2", "-sMINIFY_HTML=0",
                    "-sALLOW_MEMORY_GROWTH=1", "-sINITIAL_MEMORY=67108864",
                    "--shell-file", os.path.join(HERE, "shell.html"), "-o", os.path.join(out, "index.html")],
                   check=True, env=env)


def transfer_sizes(folder):
    """{kind: (raw bytes, gzip bytes)} of what a first visit downloads, gzip at level 6 (a common static host setting)."""
    kinds = {}
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            ext = os.path.splitext(name)[1]
            kind = {".wasm": "wasm", ".js": "script", ".data": "data"}.get(ext, "page")
            if name in ("sw.js", "service-worker.js"):
                kind = "page"
            raw = open(path, "rb").read()
            r, g = kinds.get(kind, (0, 0))
            kinds[kind] = (r + len(raw), g + len(gzip.compress(raw, 6)))
    return kinds


def open_page(browser, url):
    tab = browser.new_tab()
    tab.call("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE})
    tab.call("Network.enable")
    tab.call("Network.setCacheDisabled", {"cacheDisabled": True})
    tab.call("Performance.enable", {"timeDomain": "threadTicks"})
    tab.navigate(url)
    return tab


def first_frame_ms(browser, url, timeout=120):
    """(first frame, the last of the page's files in) in ms from the navigation's start."""
    tab = open_page(browser, url)
    try:
        first = tab.wait_for("window.__bench.firstFrame", timeout=timeout)
        files = tab.evaluate("Math.max(0, ...performance.getEntriesByType('resource')"
                             ".filter(e => performance.now() > 0 && e.startTime < window.__bench.firstFrame)"
                             ".map(e => e.responseEnd))")
        return first, files
    finally:
        tab.close()


def task_seconds(tab):
    m = {x["name"]: x["value"] for x in tab.call("Performance.getMetrics")["metrics"]}
    return m["TaskDuration"]


def frame_figures(tab, seconds):
    """(frames per second, median and 95th percentile of the frame callback in ms,
    main-thread task time per frame in ms) over the next `seconds`."""
    tab.evaluate("window.__bench.frames = []; window.__bench.recording = true")
    t0, task0 = time.monotonic(), task_seconds(tab)
    time.sleep(seconds)
    frames = tab.evaluate("window.__bench.recording = false; window.__bench.frames")
    wall, task = time.monotonic() - t0, task_seconds(tab) - task0
    n = len(frames)
    if n < 2:
        return 0.0, 0.0, 0.0, 0.0
    span = (frames[-1][0] - frames[0][0]) / 1000
    cb = sorted(f[1] for f in frames)
    return ((n - 1) / span if span > 0 else 0.0, statistics.median(cb), cb[int(0.95 * (n - 1))],
            1000 * task / max(n, 1) if wall > 0 else 0.0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--web", default="build-web", help="the web build's folder")
    ap.add_argument("--prefix", default=os.environ.get("GP_WEB_PREFIX",
                                                       os.path.expanduser("~/.cache/glasspunch-web/prefix")))
    ap.add_argument("--loads", type=int, default=5, help="page loads per first-frame figure")
    ap.add_argument("--seconds", type=float, default=6.0, help="seconds of each frame-rate figure")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--json", default="", help="also write the figures as JSON here")
    args = ap.parse_args()

    tri = tempfile.mkdtemp(prefix="gp-triangle-")
    build_triangle(args.prefix, tri)
    sizes = {"game": transfer_sizes(args.web), "triangle": transfer_sizes(tri)}

    game_srv, tri_srv = cdp.StaticServer(args.web), cdp.StaticServer(tri)
    figures = {"sizes": sizes}
    try:
        with cdp.Browser() as browser:
            # One load each first, so that both pages meet a warm browser.
            first_frame_ms(browser, tri_srv.url + "index.html")
            first_frame_ms(browser, game_srv.url + f"index.html?seed={args.seed}")
            ff = {"triangle": [], "game": []}
            for _ in range(args.loads):
                ff["triangle"].append(first_frame_ms(browser, tri_srv.url + "index.html"))
                ff["game"].append(first_frame_ms(browser, game_srv.url + f"index.html?seed={args.seed}"))
            ff["game_files"] = [f for _, f in ff["game"]]
            ff["game"] = [t for t, _ in ff["game"]]
            ff["triangle_files"] = [f for _, f in ff["triangle"]]
            ff["triangle"] = [t for t, _ in ff["triangle"]]
            figures["first_frame_ms"] = ff

            tab = open_page(browser, tri_srv.url + "index.html")
            tab.wait_for("window.__bench.firstFrame")
            time.sleep(1)
            figures["triangle_frames"] = frame_figures(tab, args.seconds)
            tab.close()

            tab = open_page(browser, game_srv.url + f"index.html?seed={args.seed}")
            tab.wait_for("window.__bench.firstFrame")
            time.sleep(2)
            figures["menu_frames"] = frame_figures(tab, args.seconds)
            tab.close()

            # The bot's run: measured once the runner is on the track.
            tab = open_page(browser, game_srv.url + f"index.html?seed={args.seed}&autoplay=1&levels=1")
            tab.wait_for("window.__bench.firstFrame")
            try:
                tab.wait_for("!Module.gpState().largePlayButton && Module.gpState().runnerPosition[2] > 1", timeout=30)
                time.sleep(1)
            except cdp.CdpError:
                time.sleep(4)  # no state to read: the bot is on the track by then
            figures["run_frames"] = frame_figures(tab, args.seconds)
            tab.close()
    finally:
        game_srv.close()
        tri_srv.close()

    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=2)
    print(table(figures, args))
    return 0


def kb(n):
    return f"{n / 1024:,.0f} KB" if n < 1024 * 1024 else f"{n / 1048576:.2f} MB"


def table(f, args):
    g, t = f["sizes"]["game"], f["sizes"]["triangle"]
    gz = lambda s, k: s.get(k, (0, 0))[1]  # noqa: E731
    total_g = sum(v[1] for v in g.values())
    total_t = sum(v[1] for v in t.values())
    ffg, fft = statistics.median(f["first_frame_ms"]["game"]), statistics.median(f["first_frame_ms"]["triangle"])
    files_g = statistics.median(f["first_frame_ms"]["game_files"])
    files_t = statistics.median(f["first_frame_ms"]["triangle_files"])
    rows = [
        ("transfer size, gzip -6: wasm + script + data (+ page, icons, manifest, service worker)",
         f"{kb(gz(g, 'wasm'))} + {kb(gz(g, 'script'))} + {kb(gz(g, 'data'))} (+ {kb(gz(g, 'page'))}) = {kb(total_g)}",
         f"{kb(gz(t, 'wasm'))} + {kb(gz(t, 'script'))} (+ {kb(gz(t, 'page'))}) = {kb(total_t)}", "≤ 1.2 MB"),
        (f"time to the first frame, median of {args.loads} loads (range)",
         f"{ffg:.0f} ms ({min(f['first_frame_ms']['game']):.0f}–{max(f['first_frame_ms']['game']):.0f}), "
         f"{ffg / fft:.2f} × the triangle; its files all in at {files_g:.0f} ms",
         f"{fft:.0f} ms ({min(f['first_frame_ms']['triangle']):.0f}–{max(f['first_frame_ms']['triangle']):.0f}); "
         f"files in at {files_t:.0f} ms",
         "≤ 2 × the triangle"),
    ]
    for name, key in (("main menu", "menu_frames"), ("the bot's run", "run_frames")):
        fps, med, p95, task = f[key]
        rows.append((f"{name}: frame rate; frame callback median / 95th (wall); main-thread CPU per frame",
                     f"{fps:.1f} fps; {med:.1f} / {p95:.1f} ms; {task:.1f} ms", "", "60 fps in a run" if key == "run_frames" else ""))
    fps, med, p95, task = f["triangle_frames"]
    rows.append(("the triangle page: frame rate; frame callback median / 95th (wall); main-thread CPU per frame",
                 "", f"{fps:.1f} fps; {med:.2f} / {p95:.2f} ms; {task:.1f} ms", ""))
    out = ["| figure | game | one-triangle page | target |", "|---|---|---|---|"]
    out += [f"| {a} | {b} | {c} | {d} |" for a, b, c, d in rows]
    return "\n".join(out)


if __name__ == "__main__":
    sys.exit(main())
