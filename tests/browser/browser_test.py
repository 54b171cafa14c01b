"""The page in headless Chromium against the native headless program.

  /usr/bin/python3 tests/browser/browser_test.py PAGE_FOLDER PROGRAM

PAGE_FOLDER is the web build's page (build-web/web), PROGRAM the native
corvaxil, whose headless runs are the references. Each test serves the page
from its own 127.0.0.1 server and drives its own Chromium."""

import base64
import gzip
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.request
import zlib

from PIL import Image

import devtools
import firefox

PAGE = PROGRAM = None
RETRACE_SECONDS = 800 * 449 / 25175000
TICK_SECONDS = 23863 / 1193182
PROMPT = "Please select your GUS port:"
END_TEXT = "        CoRVaXiL\nTesmora Kivolt 64K intro\n   First Presented at\n       PoNDaKE 97"

# The page's picture as 320x200 RGB: the centre of each whole-factor block
# of the canvas, before the browser's last stretch to 4:3.
READ_SCREEN = """(() => {
  const c = document.getElementById('screen');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const kx = c.width / 320, ky = c.height / 200;
  const rgb = new Uint8Array(320 * 200 * 3);
  for (let y = 0; y < 200; ++y) for (let x = 0; x < 320; ++x) {
    const at = ((y * ky + (ky >> 1)) * c.width + x * kx + (kx >> 1)) * 4;
    rgb.set(d.subarray(at, at + 3), (y * 320 + x) * 3);
  }
  let s = '';
  for (let i = 0; i < rgb.length; i += 8192) s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
  return {retrace: window.corvaxil.retrace, rgb: btoa(s)};
})()"""


def headless(folder, *extra):
    """The native headless run: its trace lines and its sound's CRC and length."""
    trace, wav = os.path.join(folder, "trace.txt"), os.path.join(folder, "show.wav")
    subprocess.run([PROGRAM, "--headless", "--port", "1", "--trace", trace, "--wav", wav, *extra], check=True,
                   stdout=subprocess.DEVNULL)
    with open(trace) as f:
        lines = f.read().splitlines()
    with open(wav, "rb") as f:
        data = f.read()
    at = data.index(b"data")
    samples = data[at + 8:at + 8 + int.from_bytes(data[at + 4:at + 8], "little")]
    return lines, zlib.crc32(samples), len(samples) // 4


class Page(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="corvaxil-browser-")
        self.server = devtools.Server(PAGE)
        self._browser = None

    def tearDown(self):
        if self._browser:
            self._browser.close()
        self.server.close()
        self.folder.cleanup()

    @property
    def browser(self):
        """Chromium, started for the tests that use it."""
        if self._browser is None:
            self._browser = devtools.Browser()
        return self._browser

    def console_text(self):
        return self.browser.evaluate("document.getElementById('console').textContent")

    def fresh_browser(self, script=None, autoplay=True):
        """A browser of its own for a case, with a script run before each page's own."""
        if self._browser:
            self._browser.close()
        self._browser = devtools.Browser(autoplay=autoplay)
        if script:
            self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=script)
        return self.browser

    def run_fast(self, query, *extra, url=None):
        lines, sound_crc, sound_frames = headless(self.folder.name, *extra)
        self.browser.open(url or self.server.url(query))
        self.check_fast_run(lines, sound_crc, sound_frames)

    def check_fast_run(self, lines, sound_crc, sound_frames):
        self.browser.wait_for("window.corvaxil && (window.corvaxil.ended || window.corvaxil.failure)", 120, 0.2)
        self.browser.pump(0.3)  # the last console lines
        page = self.browser.evaluate("window.corvaxil")
        self.assertEqual((page["refused"], page["failure"]), (None, None))
        self.assertEqual(page["status"], 0)
        self.assertEqual(self.browser.logs, lines)
        self.assertEqual((page["soundCrc"], page["soundFrames"]), (sound_crc, sound_frames))
        self.assertEqual(self.browser.errors, [])
        self.assertTrue(self.console_text().endswith(END_TEXT))

    def test_fast_whole_show_is_the_headless_show(self):
        self.run_fast("?fast&port=1&trace")

    def test_fast_with_esc_at_tick_is_the_headless_show(self):
        self.run_fast("?fast&port=1&trace&esc-at-tick=6900", "--esc-at-tick", "6900")
        self.assertIn("quit", [line.split("\t")[1] for line in self.browser.logs])

    def test_fast_from_a_scene_is_the_headless_show_from_there(self):
        self.run_fast("?fast&port=1&trace&start-at=RunMorphObject", "--start-at", "RunMorphObject")
        self.assertEqual(self.browser.logs[0].split("\t")[1:], ["enter", "RunMorphObject"])

    def test_the_one_file_page_from_disk_is_the_headless_show(self):
        one_file = os.path.join(os.path.dirname(PAGE), "corvaxil.html")
        self.run_fast(None, url=f"file://{one_file}?fast=1&port=1&trace=1")

    def test_a_tap_on_a_prompt_line_answers_as_its_key_does(self):
        b = self.browser
        lines, sound_crc, sound_frames = headless(self.folder.name)
        b.emulate_phone()
        b.open(self.server.url("?fast&trace"))
        b.wait_for("window.corvaxil && window.corvaxil.asking", 30)
        for _ in range(4):  # refused keys: the prompt again, further down than the phone's screen
            b.key("x", "KeyX", ord("X"))
            b.pump(0.1)
        b.tap("#console")  # not a line of the menu
        b.pump(0.3)
        self.assertEqual(self.console_text().count(PROMPT), 5)
        in_view = """(() => {
          const shown = (e) => { const r = e.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight; };
          const choices = document.querySelectorAll('.choice');
          return [shown(choices[choices.length - 1]), shown(document.getElementById('ask'))];
        })()"""
        self.assertEqual(b.evaluate(in_view), [True, True])
        self.assertIn("tap a line", b.evaluate("document.getElementById('ask').innerText"))
        b.tap(".choice[data-key='1']")
        self.check_fast_run(lines, sound_crc, sound_frames)
        self.assertFalse(b.evaluate("window.corvaxil.asking"))

    def test_real_time_a_tap_starts_the_sound_as_a_key_does(self):
        b = self.fresh_browser(autoplay=False)  # the sound waits for a gesture, as it does for a visitor
        b.emulate_phone()
        b.open(self.server.url())
        b.wait_for("window.corvaxil && window.corvaxil.asking", 30)
        b.tap(".choice[data-key='1']")
        b.wait_for("window.corvaxil.played > 44100", 5)
        page = b.evaluate("window.corvaxil")
        self.assertEqual((page["sound"], page["notice"], page["mode"]), ("worklet", None, 19))

    def test_a_bad_address_is_refused_in_one_line(self):
        for query, says in (("?port=9", "?port takes a digit"), ("?esc-at-tick=soon", "?esc-at-tick needs"),
                            ("?port=1&frames", "not ?frames"), ("?port=1%00", "?port can't hold a NUL"),
                            ("?trace=yes", "?trace takes no value, 1 or 0, not yes"),
                            ("?fast&port=1&start-at=200&trace", "?start-at 3:20.0 is past the show's end")):
            self.browser.logs.clear()
            self.browser.open(self.server.url(query))
            refused = self.browser.wait_for("window.corvaxil && window.corvaxil.refused", 30)
            self.assertIn(says, refused)
            self.assertEqual(self.console_text(), refused + "\n")
            self.assertIn(refused, self.browser.errors)
            self.assertEqual(self.browser.wait_for("window.corvaxil.status", 5), 2)
        self.browser.pump(0.3)
        self.assertEqual(self.browser.logs, ["0\tend\t2"])  # the last one's trace

    def test_every_load_failure_says_so_in_words(self):
        broken = os.path.join(self.folder.name, "page")
        cases = (
            ("opened from disk", None, f"file://{PAGE}/index.html", "does not load the show from a file"),
            ("no module", "corvaxil.wasm", "", "could not be loaded: corvaxil.wasm: 404"),
            ("no program", "corvaxil.js", "", "could not be loaded: corvaxil.js did not load"),
            ("no WebAssembly", None, "", "no WebAssembly"),
            ("a crash", None, "?port=1", "The show stopped: "),
        )
        scripts = {"no WebAssembly": "delete window.WebAssembly;",
                   "a crash": "CanvasRenderingContext2D.prototype.putImageData = () => { throw new Error('no'); };"}
        for name, missing, where, says in cases:
            with self.subTest(name):
                shutil.rmtree(broken, ignore_errors=True)
                shutil.copytree(PAGE, broken)
                if missing:
                    for f in (missing, missing + ".gz"):
                        os.remove(os.path.join(broken, f))
                server = devtools.Server(broken)
                try:
                    b = self.fresh_browser(scripts.get(name))
                    b.open(where if where.startswith("file:") else server.url(where))
                    failure = b.wait_for("window.corvaxil && window.corvaxil.failure", 30)
                    self.assertIn(says, failure)
                    self.assertIn(failure, self.console_text())
                    self.assertEqual(b.evaluate("getComputedStyle(document.getElementById('text')).display"), "block")
                finally:
                    server.close()

    def test_the_server_sends_each_file_compressed_with_its_type(self):
        for name, kind in (("index.html", "text/html; charset=utf-8"), ("page.js", "text/javascript; charset=utf-8"),
                           ("corvaxil.wasm", "application/wasm")):
            with open(os.path.join(PAGE, name), "rb") as f:
                plain = f.read()
            for accepts, encoding in (("gzip, deflate", "gzip"), ("identity", None)):
                request = urllib.request.Request(f"http://127.0.0.1:{self.server.port}/{name}",
                                                 headers={"Accept-Encoding": accepts})
                with urllib.request.urlopen(request) as response:
                    body = response.read()
                    self.assertEqual((response.headers["Content-Type"], response.headers["Content-Encoding"]),
                                     (kind, encoding))
                self.assertEqual(gzip.decompress(body) if encoding else body, plain)

    def test_real_time_sound_where_no_worklet_loads_from_a_script_processor(self):
        b = self.browser
        b.call("Page.addScriptToEvaluateOnNewDocument",
               source="AudioWorklet.prototype.addModule = () => Promise.reject(new Error('no worklets here'));")
        b.open(self.server.url("?port=1"))
        b.wait_for("window.corvaxil && window.corvaxil.played > 44100", 10)
        first = b.evaluate("[performance.now() / 1000, window.corvaxil.played]")
        b.pump(3)
        last = b.evaluate("[performance.now() / 1000, window.corvaxil.played]")
        self.assertEqual(b.evaluate("window.corvaxil.sound"), "script")
        self.assertLess(abs((last[1] - first[1]) / 44100 - (last[0] - first[0])), 0.1)
        self.assertEqual(b.evaluate("window.corvaxil.lateUnderruns"), 0)

    def test_real_time_without_sound_the_wall_clock_paces_and_pauses(self):
        never_starts = """window.AudioContext = class extends AudioContext {
          constructor(options) { super(options); super.suspend(); }
          resume() { return new Promise(() => {}); }
        };"""
        for name, script in (("no Web Audio", "delete window.AudioContext;"), ("a device that never starts", never_starts)):
            with self.subTest(name):
                b = self.fresh_browser(script)
                b.open(self.server.url("?port=1"))
                b.wait_for("window.corvaxil && window.corvaxil.sent > 0", 10)
                if name != "no Web Audio":
                    b.pump(0.5)
                    self.assertEqual(b.evaluate("[window.corvaxil.sound, document.getElementById('hint').innerText]"),
                                     ["worklet", "Press a key or click to start the sound"])
                    b.key("a", "KeyA", ord("A"))  # the gesture that should start it
                b.wait_for("window.corvaxil.sound === 'clock' && window.corvaxil.retrace >= 0", 3)
                self.assertIn("without", b.evaluate("document.getElementById('hint').innerText"))

                def sample():
                    return b.evaluate("[performance.now() / 1000, window.corvaxil.retrace, window.corvaxil.played]")
                first = sample()
                b.pump(3)
                last = sample()
                wall = last[0] - first[0]
                self.assertLess(abs((last[1] - first[1]) * RETRACE_SECONDS - wall), 0.3)
                self.assertLess(abs((last[2] - first[2]) / 44100 - wall), 0.3)

                self.check_space_pauses_and_goes_on()
                self.assertEqual(b.evaluate("[window.corvaxil.refused, window.corvaxil.failure]"), [None, None])

    def test_real_time_to_the_end_with_no_underrun(self):
        b = self.browser
        lines, sound_crc, sound_frames = headless(self.folder.name, "--start-at", "2:19")
        b.open(self.server.url("?port=1&start-at=2:19&trace"))
        b.wait_for("window.corvaxil && window.corvaxil.ended", 15)
        b.pump(1)  # the device's buffer plays out and the context is put to sleep
        page = b.evaluate("window.corvaxil")
        self.assertEqual((page["status"], page["soundCrc"], page["soundFrames"]), (0, sound_crc, sound_frames))
        self.assertGreater(page["played"], 3 * 44100)
        self.assertEqual((page["underruns"], page["lateUnderruns"]), (0, 0))
        self.assertEqual(b.logs, lines)
        self.assertEqual(b.evaluate("getComputedStyle(document.getElementById('hint')).display"), "none")
        self.assertEqual(self.console_text(), END_TEXT)

    def check_space_pauses_and_goes_on(self):
        """Space pauses: sound and picture stand still; Space again goes on."""
        b = self.browser
        standing = "[window.corvaxil.paused, window.corvaxil.retrace, window.corvaxil.played]"
        b.key(" ", "Space", 32)
        b.pump(0.3)
        held = b.evaluate(standing)
        b.pump(1)
        self.assertEqual(b.evaluate(standing), held)
        self.assertTrue(held[0])
        b.key(" ", "Space", 32)
        b.pump(0.5)
        going = b.evaluate(standing)
        self.assertFalse(going[0])
        self.assertGreater(going[2], held[2] + 10000)

    def in_firefox(self, query, *extra, one_file=False):
        """The page in headless firefox-esr against the headless program's run."""
        reference = headless(self.folder.name, *extra)
        with firefox.Run(PAGE, query, os.path.join(os.path.dirname(PAGE), "corvaxil.html") if one_file else None) as run:
            report = run.report(120)
            if report is None:
                self.skipTest(run.skip_reason)
        lines, sound_crc, sound_frames = reference
        page = report["page"]
        self.assertEqual((page["refused"], page["failure"], page["status"]), (None, None, 0))
        self.assertEqual(report["logs"], lines)
        self.assertEqual((page["soundCrc"], page["soundFrames"]), (sound_crc, sound_frames))
        return page

    def test_firefox_fast_whole_show_is_the_headless_show(self):
        for one_file in (False, True):
            with self.subTest("the one file from disk" if one_file else "served"):
                self.in_firefox("?fast&port=1&trace", one_file=one_file)

    def test_real_time_firefox_to_the_end(self):
        page = self.in_firefox("?port=1&start-at=2:19&trace", "--start-at", "2:19")
        # With no sound device (headless Firefox here) the wall clock plays, and the page says so.
        if page["sound"] == "clock":
            self.assertIn("without", page["notice"])
        self.assertEqual(page["lateUnderruns"], 0)

    def test_seek_keys_move_the_show_on_and_back(self):
        b = self.browser
        b.open(self.server.url("?port=1"))
        b.wait_for("window.corvaxil && window.corvaxil.retrace >= 100", 10)
        start = b.evaluate("window.corvaxil.retrace")
        b.key("ArrowRight", "ArrowRight", 39)  # 10 s on: 700 retraces
        b.wait_for(f"window.corvaxil.retrace >= {start + 700}", 5)
        b.key("Home", "Home", 36)  # the show from its start, the port not asked again
        b.wait_for("window.corvaxil.retrace < 100", 5)
        b.pump(1)
        page = b.evaluate("window.corvaxil")
        self.assertEqual((page["mode"], page["refused"]), (19, None))
        self.assertGreater(page["retrace"], 40)
        self.assertEqual(self.console_text().count(PROMPT), 1)

        # Paused, a seek shows the new place and the show stays paused.
        b.key(" ", "Space", 32)
        b.pump(0.3)
        held = b.evaluate("[window.corvaxil.retrace, window.corvaxil.played]")
        b.key("ArrowRight", "ArrowRight", 39)
        b.wait_for(f"window.corvaxil.retrace >= {held[0] + 690}", 5)
        b.pump(0.5)
        self.assertEqual(b.evaluate("[window.corvaxil.paused, window.corvaxil.played]"), [True, held[1]])
        b.key(" ", "Space", 32)
        b.wait_for(f"window.corvaxil.played > {held[1] + 20000}", 5)

    def test_real_time_keys_pace_sound_and_pictures(self):
        b = self.browser
        frames = os.path.join(self.folder.name, "frames")
        os.mkdir(frames)
        subprocess.run([PROGRAM, "--headless", "--port", "1", "--frames", frames, "--frames-from", "150",
                        "--frames-to", "760"], check=True, stdout=subprocess.DEVNULL)
        lines, _, _ = headless(self.folder.name)

        b.open(self.server.url("?trace"))
        b.wait_for(f"document.getElementById('console').textContent.includes({PROMPT!r})", 30)
        for key in "x7":  # refused: the prompt again
            b.key(key, "Key" + key.upper() if key.isalpha() else "Digit" + key, ord(key.upper()))
            b.pump(0.2)
        self.assertEqual(self.console_text().count(PROMPT), 3)
        self.assertEqual(b.evaluate("window.corvaxil.mode"), 3)
        b.key("1", "Digit1", ord("1"))
        b.wait_for("window.corvaxil.mode === 19 && window.corvaxil.played > 0 && window.corvaxil.retrace >= 0", 10)
        self.assertEqual(b.evaluate("window.corvaxil.sound"), "worklet")

        def sample():
            return b.evaluate("[performance.now() / 1000, window.corvaxil.retrace, window.corvaxil.played]")

        first = sample()
        compared = []
        for target in (200, 420, 700):  # ticks inside the opening tunnel and the emboss light, no fade
            b.wait_for(f"window.corvaxil.retrace >= {round(target * TICK_SECONDS / RETRACE_SECONDS)}", 30)
            screen = b.evaluate(READ_SCREEN)
            with Image.open(os.path.join(frames, f"{screen['retrace']:06d}.png")) as png:
                self.assertEqual(base64.b64decode(screen["rgb"]), png.convert("RGB").tobytes(), screen["retrace"])
            compared.append(screen["retrace"])
        b.pump(max(0.0, 15.5 - (sample()[0] - first[0])))
        last = sample()
        wall = last[0] - first[0]
        self.assertGreaterEqual(wall, 15)
        shown = (last[1] - first[1]) * RETRACE_SECONDS
        heard = (last[2] - first[2]) / 44100
        self.assertLess(abs(shown - wall), 0.3, (shown, wall))
        self.assertLess(abs(heard - wall), 0.3, (heard, wall))
        self.assertEqual(b.evaluate("window.corvaxil.lateUnderruns"), 0)
        print(f"\nreal time: {wall:.2f} s of wall time, {shown:.2f} s of pictures, {heard:.2f} s of sound; "
              f"pictures equal at retraces {compared}", file=sys.stderr)

        # A 500 ms stall of the page's thread: the sound runs dry, the show
        # waits, then goes on in step with no more sound queued than its lead.
        def offset():
            retrace, played = b.evaluate("[window.corvaxil.retrace, window.corvaxil.played]")
            return retrace * RETRACE_SECONDS - played / 44100
        before = offset()
        b.evaluate("(() => { const t = performance.now(); while (performance.now() - t < 500) {} })()")
        b.pump(2)
        self.assertLess(abs(offset() - before), 0.05)
        self.assertLessEqual(b.evaluate("window.corvaxil.sent - window.corvaxil.played"), 5512 + 2048)
        self.assertIsNone(b.evaluate("window.corvaxil.refused"))

        self.check_space_pauses_and_goes_on()

        b.key("Escape", "Escape", 27)  # press and release back to back, inside one tick
        b.wait_for("window.corvaxil.ended", 10)
        self.assertEqual(b.evaluate("[window.corvaxil.status, window.corvaxil.mode]"), [0, 3])
        self.assertEqual(self.console_text(), END_TEXT)
        b.pump(0.3)
        kinds = [line.split("\t")[1] for line in b.logs]
        self.assertEqual(kinds.count("quit"), 1)
        quit_at = kinds.index("quit")
        self.assertEqual(b.logs[:quit_at], lines[:quit_at])
        self.assertEqual(b.errors, [])


if __name__ == "__main__":
    PAGE, PROGRAM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
