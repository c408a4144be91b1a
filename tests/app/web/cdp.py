"""Drives Debian's Chromium, headless with WebGL2 on SwiftShader, over its DevTools
protocol: a static file server on 127.0.0.1, tabs, the page's console and exceptions,
screenshots, touch input and reloads. Real time throughout: the page's own animation
frames run as they would on a phone.

Uses only Debian's python3 and python3-websocket."""

import base64
import functools
import http.server
import json
import os
import queue
import shutil
import signal
import socketserver
import subprocess
import tempfile
import threading
import time

import websocket


class StaticServer:
    """Serves a folder on 127.0.0.1 on a free port, in a thread, with the types a
    browser insists on (WebAssembly streaming compilation needs application/wasm)."""

    TYPES = {
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".html": "text/html",
        ".json": "application/json",
        ".webmanifest": "application/manifest+json",
        ".data": "application/octet-stream",
        ".png": "image/png",
        ".svg": "image/svg+xml",
        ".css": "text/css",
    }

    def __init__(self, folder):
        handler = functools.partial(_Handler, directory=str(folder))
        handler.extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **self.TYPES)
        self._httpd = _ThreadingServer(("127.0.0.1", 0), handler)
        self.port = self._httpd.server_address[1]
        self.url = f"http://127.0.0.1:{self.port}/"
        self._thread = threading.Thread(target=self._httpd.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._httpd.shutdown()
        self._httpd.server_close()


class _ThreadingServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class _Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        # Every load comes from the files on disk: a rebuilt page is never a cached one.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


class CdpError(RuntimeError):
    pass


class Browser:
    """One headless Chromium, its own profile folder, reached over one WebSocket with
    flattened sessions (one per tab)."""

    def __init__(self, width=360, height=640, scale=3.0, extra_args=(), chromium=None, timeout=60):
        self.width, self.height, self.scale = width, height, scale
        self.profile = tempfile.mkdtemp(prefix="gp-chromium-")
        exe = chromium or os.environ.get("GP_CHROMIUM") or shutil.which("chromium") or "chromium"
        args = [
            exe,
            "--headless=new",
            "--use-gl=angle",
            "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader",
            "--no-sandbox",
            "--remote-debugging-port=0",
            f"--user-data-dir={self.profile}",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--disable-extensions",
            "--mute-audio",
            "--autoplay-policy=user-gesture-required",
            f"--window-size={width},{height}",
            *extra_args,
            "about:blank",
        ]
        self._log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(args, stdout=self._log, stderr=subprocess.STDOUT, start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + timeout
        while True:
            if self.proc.poll() is not None:
                raise CdpError(f"chromium exited with {self.proc.returncode}: {self.chromium_log()[-2000:]}")
            try:
                with open(port_file) as f:
                    lines = f.read().split("\n")
                if len(lines) >= 2 and lines[1]:
                    break
            except FileNotFoundError:
                pass
            if time.monotonic() > deadline:
                raise CdpError("chromium did not open its DevTools port")
            time.sleep(0.05)
        self.ws_url = f"ws://127.0.0.1:{int(lines[0])}{lines[1]}"
        self._ws = websocket.create_connection(self.ws_url, timeout=timeout, suppress_origin=True)
        self._ws.settimeout(None)
        self._next_id = 0
        self._id_lock = threading.Lock()
        self._send_lock = threading.Lock()
        self._replies = {}
        self._reply_cv = threading.Condition()
        self._sessions = {}
        self._closed = False
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        self.tabs = []

    def chromium_log(self):
        try:
            with open(os.path.join(self.profile, "chromium.log"), "rb") as f:
                return f.read().decode("utf-8", "replace")
        except OSError:
            return ""

    # --- the wire ---

    def _read(self):
        while True:
            try:
                raw = self._ws.recv()
            except Exception:
                break
            if not raw:
                break
            msg = json.loads(raw)
            if "id" in msg:
                with self._reply_cv:
                    self._replies[msg["id"]] = msg
                    self._reply_cv.notify_all()
            else:
                tab = self._sessions.get(msg.get("sessionId"))
                if tab is not None:
                    tab._event(msg["method"], msg.get("params", {}))
        with self._reply_cv:
            self._closed = True
            self._reply_cv.notify_all()

    def call(self, method, params=None, session=None, timeout=60):
        with self._id_lock:
            self._next_id += 1
            mid = self._next_id
        msg = {"id": mid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        with self._send_lock:
            self._ws.send(json.dumps(msg))
        deadline = time.monotonic() + timeout
        with self._reply_cv:
            while mid not in self._replies:
                left = deadline - time.monotonic()
                if self._closed:
                    raise CdpError(f"{method}: the browser connection closed")
                if left <= 0:
                    raise CdpError(f"{method}: no answer in {timeout} s")
                self._reply_cv.wait(left)
            reply = self._replies.pop(mid)
        if "error" in reply:
            raise CdpError(f"{method}: {reply['error'].get('message')} {reply['error'].get('data', '')}".strip())
        return reply.get("result", {})

    # --- tabs ---

    def new_tab(self, url="about:blank", new_window=False):
        """A tab, attached; in a window of its own with new_window (the browser gives a
        window's tabs in the back one animation frame a second)."""
        target = self.call("Target.createTarget", {"url": "about:blank", "newWindow": new_window})["targetId"]
        session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        tab = Tab(self, target, session)
        self._sessions[session] = tab
        tab._setup()
        self.tabs.append(tab)
        if url != "about:blank":
            tab.navigate(url)
        return tab

    def close(self):
        try:
            if not self._closed:
                self.call("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        try:
            self._ws.close()
        except Exception:
            pass
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Tab:
    """One page: its console lines and exceptions as they come, and the calls a test
    makes on it."""

    def __init__(self, browser, target, session):
        self.browser, self.target, self.session = browser, target, session
        self.console = []  # (level, text), in order
        self.exceptions = []  # text of each uncaught exception
        self._events = queue.Queue()
        self._lock = threading.Lock()
        self._changed = threading.Condition(self._lock)

    def call(self, method, params=None, timeout=60):
        return self.browser.call(method, params, session=self.session, timeout=timeout)

    def _setup(self):
        for domain in ("Page", "Runtime", "Log"):
            self.call(f"{domain}.enable")
        b = self.browser
        self.call("Emulation.setDeviceMetricsOverride",
                  {"width": b.width, "height": b.height, "deviceScaleFactor": b.scale, "mobile": True})
        self.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        # Headless tabs count as visible and focused, so the page draws as a front tab.
        self.call("Emulation.setFocusEmulationEnabled", {"enabled": True})

    def _event(self, method, params):
        with self._changed:
            if method == "Runtime.consoleAPICalled":
                text = " ".join(_remote_text(a) for a in params.get("args", []))
                self.console.append((params.get("type", "log"), text))
            elif method == "Runtime.exceptionThrown":
                d = params.get("exceptionDetails", {})
                text = d.get("exception", {}).get("description") or d.get("text", "exception")
                self.exceptions.append(text)
            elif method == "Log.entryAdded":
                e = params.get("entry", {})
                # The browser's own lines (failed loads, security, interventions).
                self.console.append(("browser-" + e.get("level", "info"), e.get("text", "") + (
                    f" ({e['url']})" if e.get("url") else "")))
            self._changed.notify_all()
        self._events.put((method, params))

    # --- waiting ---

    def wait_event(self, method, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                raise CdpError(f"no {method} in {timeout} s")
            try:
                m, p = self._events.get(timeout=left)
            except queue.Empty:
                continue
            if m == method:
                return p

    def drain_events(self):
        while True:
            try:
                self._events.get_nowait()
            except queue.Empty:
                return

    def wait_console(self, predicate, timeout=60, start=0):
        """Waits for a console line (from index start on) whose text satisfies
        predicate; returns it."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                for level, text in self.console[start:]:
                    if predicate(text):
                        return text
                left = deadline - time.monotonic()
                if left <= 0:
                    raise CdpError(f"no such console line in {timeout} s")
                self._changed.wait(left)

    def wait_for(self, expression, timeout=60, interval=0.1):
        """Polls a JavaScript expression until it is truthy; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise CdpError(f"{expression!r} still false after {timeout} s")
            time.sleep(interval)

    def errors(self):
        """The console's errors and the page's uncaught exceptions so far."""
        with self._lock:
            bad = [t for lvl, t in self.console if lvl in ("error", "assert", "browser-error")]
            return bad + list(self.exceptions)

    # --- the page ---

    def navigate(self, url, timeout=60):
        self.drain_events()
        self.call("Page.navigate", {"url": url})
        self.wait_event("Page.loadEventFired", timeout)

    def reload(self, timeout=60):
        self.drain_events()
        self.call("Page.reload", {"ignoreCache": True})
        self.wait_event("Page.loadEventFired", timeout)

    def evaluate(self, expression, await_promise=True, timeout=60):
        r = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                            "awaitPromise": await_promise}, timeout=timeout)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise CdpError(f"{expression!r}: " + (d.get("exception", {}).get("description") or d.get("text", "")))
        return r.get("result", {}).get("value")

    def screenshot(self, path=None):
        """PNG bytes of the page's view at the device's pixels (written to path if given)."""
        data = base64.b64decode(self.call("Page.captureScreenshot", {"format": "png"})["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    # --- touch, in CSS pixels of the view ---

    def touch(self, kind, x=None, y=None, ident=0):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": ident, "radiusX": 1, "radiusY": 1, "force": 1}]
        self.call("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, x, y, hold=0.05):
        self.touch("touchStart", x, y)
        time.sleep(hold)
        self.touch("touchEnd")

    def drag(self, points, step=1 / 60):
        """Presses at the first point, moves through the rest one per step, releases."""
        self.touch("touchStart", *points[0])
        for p in points[1:]:
            time.sleep(step)
            self.touch("touchMove", *p)
        time.sleep(step)
        self.touch("touchEnd")

    def close(self):
        self.browser.call("Target.closeTarget", {"targetId": self.target})
        self.browser._sessions.pop(self.session, None)
        if self in self.browser.tabs:
            self.browser.tabs.remove(self)


def _remote_text(obj):
    if "value" in obj:
        v = obj["value"]
        return v if isinstance(v, str) else json.dumps(v)
    return obj.get("description") or obj.get("unserializableValue") or obj.get("type", "")
