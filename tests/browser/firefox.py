"""A page in headless firefox-esr, which reports back to the test over HTTP:
Firefox takes its page on the command line, and a small script put in
before the page's own posts the console's log lines and window.corvaxil to
the test's own server once the show has ended or failed.

  with firefox.Run(page_folder, query) as run: run.report(timeout)

Where Firefox is missing or does not open the page in headless mode, the
report is None and says why (skip_reason)."""

import json
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import devtools  # noqa: E402
import page_server  # noqa: E402

FIREFOX = shutil.which("firefox-esr") or shutil.which("firefox")

REPORTER = """<script>(() => {
  const to = 'http://127.0.0.1:%d/report';
  const logs = [];
  const log = console.log;
  console.log = (...words) => { logs.push(words.join(' ')); log.apply(console, words); };
  const send = (what) => fetch(to, {method: 'POST', mode: 'no-cors', body: JSON.stringify(what)});
  send({opened: location.href});
  const look = () => {
    const page = window.corvaxil;
    if (page && (page.ended || page.failure)) setTimeout(() => send({page, logs}), 300);
    else setTimeout(look, 100);
  };
  look();
})();</script>"""

# A profile that opens the page and nothing else, and lets it play sound.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.aboutwelcome.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "toolkit.telemetry.reportingpolicy.firstRun": False,
    "app.update.disabledForTesting": True,
    "media.autoplay.default": 0,
}


class _Reports(page_server.QuietHandler):
    reports = None  # a queue per server

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        self.send_response(204)
        self.end_headers()
        self.reports.put(json.loads(body))


class Run:
    """Firefox on the page (served, or with one_file a file:// page) with the query."""

    def __init__(self, folder, query, one_file=None):
        self.skip_reason = None
        self.work = tempfile.mkdtemp(prefix="corvaxil-firefox-")
        self.reports = queue.Queue()
        handler = type("Reports", (_Reports,), {"reports": self.reports})
        page = os.path.join(self.work, "page")
        shutil.copytree(folder, page)
        self.server = page_server.Server(page, handler)
        reporter = REPORTER % self.server.port
        if one_file:
            target = os.path.join(self.work, "corvaxil.html")
            self._put_in(one_file, target, reporter)
            url = f"file://{target}{query}"
        else:
            index = os.path.join(page, "index.html")
            self._put_in(index, index, reporter)
            os.remove(index + ".gz")
            url = self.server.url(query)
        self.process = None
        if FIREFOX is None:
            self.skip_reason = "firefox-esr is not installed"
            return
        profile = os.path.join(self.work, "profile")
        os.mkdir(profile)
        with open(os.path.join(profile, "user.js"), "w") as f:
            for key, value in PREFERENCES.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        environment = dict(os.environ, HOME=self.work, MOZ_CRASHREPORTER_DISABLE="1")
        self.log = open(os.path.join(self.work, "firefox.log"), "w")
        self.process = subprocess.Popen([FIREFOX, "--headless", "--no-remote", "--new-instance", "--profile", profile,
                                         url], stdout=self.log, stderr=subprocess.STDOUT, env=environment)

    @staticmethod
    def _put_in(source, target, reporter):
        with open(source) as f:
            html = f.read()
        with open(target, "w") as f:
            f.write(html.replace("<head>", "<head>\n" + reporter, 1))

    def report(self, timeout):
        """The page's report: {"page": window.corvaxil, "logs": [...]}, or None
        (with skip_reason) where Firefox did not open the page."""
        if self.process is None:
            return None
        deadline = time.monotonic() + 60
        while True:
            try:
                first = self.reports.get(timeout=max(0.1, deadline - time.monotonic()))
                break
            except queue.Empty:
                if time.monotonic() >= deadline or self.process.poll() is not None:
                    self.skip_reason = "headless Firefox did not open the page: " + self._log_tail()
                    return None
        if "page" in first:
            return first
        try:
            return self.reports.get(timeout=timeout)
        except queue.Empty:
            raise TimeoutError(f"the page in Firefox neither ended nor failed within {timeout} s") from None

    def _log_tail(self):
        self.log.flush()
        with open(self.log.name) as f:
            lines = [line.strip() for line in f if line.strip()]
        return "; ".join(lines[-3:]) or "nothing on its output"

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process is not None:
            devtools.end_process(self.process)
            self.log.close()
        self.server.close()
        shutil.rmtree(self.work, ignore_errors=True)
