"""A page in headless Chromium, served from 127.0.0.1, driven over the
DevTools protocol: its console, expressions evaluated in it, keys, taps,
metrics."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from page_server import Server  # noqa: E402,F401  (the tests' server is the one scripts/web runs)


class Browser:
    """Headless Chromium with one page; console.log lines are collected."""

    def __init__(self, width=1024, height=768, autoplay=True):
        """autoplay: sound may start with no gesture (otherwise the browser's own policy holds)."""
        self.profile = tempfile.mkdtemp(prefix="corvaxil-chromium-")
        args = ["chromium", "--headless", "--disable-gpu", "--mute-audio", "--no-first-run",
                f"--window-size={width},{height}", f"--user-data-dir={self.profile}", "--remote-debugging-port=0",
                "about:blank"]
        if autoplay:
            args.insert(1, "--autoplay-policy=no-user-gesture-required")
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port = self._devtools_port()
        targets = json.load(urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list"))
        page = next(t for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
        self.next_id = 0
        self.logs = []
        self.errors = []
        self.listeners = []  # called with every other event's method and params
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Performance.enable")

    def _devtools_port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended at its start")
            time.sleep(0.05)
        raise RuntimeError("chromium did not open its DevTools port")

    def _event(self, message):
        if message.get("method") == "Runtime.consoleAPICalled":
            params = message["params"]
            line = " ".join(str(a.get("value", a.get("description", ""))) for a in params["args"])
            (self.logs if params["type"] == "log" else self.errors).append(line)
        elif message.get("method") == "Runtime.exceptionThrown":
            self.errors.append(message["params"]["exceptionDetails"].get("text", "exception"))
        elif "method" in message:
            for listener in self.listeners:
                listener(message["method"], message.get("params", {}))

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._event(message)

    def pump(self, seconds):
        """Takes in the page's events for a while."""
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.socket.settimeout(max(0.01, deadline - time.monotonic()))
            try:
                self._event(json.loads(self.socket.recv()))
            except websocket.WebSocketTimeoutException:
                pass
        self.socket.settimeout(60)

    def open(self, url):
        self.call("Page.navigate", url=url)

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout, poll=0.05):
        """Polls until the expression holds; one that throws (the page not
        loaded yet) is tried again, and its last error told at the timeout."""
        deadline = time.monotonic() + timeout
        error = None
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression)
            except RuntimeError as e:
                error, value = e, None
            if value:
                return value
            self.pump(poll)
        raise TimeoutError(f"{expression} did not hold within {timeout} s" + (f" (last: {error})" if error else ""))

    def key(self, key, code, key_code, down=True, up=True):
        """Sends a key press and release, back to back."""
        text = key if len(key) == 1 else ""
        if down:
            self.call("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                      text=text, windowsVirtualKeyCode=key_code)
        if up:
            self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=key_code)

    def emulate_phone(self, width=390, height=600):
        """A phone's screen and touch, and no keyboard in sight."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=3, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def tap(self, selector):
        """Taps the middle of the last element the selector finds, as a finger would."""
        x, y = self.evaluate(f"""(() => {{
          const all = document.querySelectorAll({selector!r});
          const box = all[all.length - 1].getBoundingClientRect();
          return [box.left + box.width / 2, box.top + box.height / 2];
        }})()""")
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def metrics(self):
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}

    def close(self):
        try:
            self.socket.close()
        finally:
            end_process(self.process)
            shutil.rmtree(self.profile, ignore_errors=True)


def end_process(process):
    """Asks a browser to end, and makes it if it takes too long."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
