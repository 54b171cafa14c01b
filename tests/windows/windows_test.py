"""The Windows program under Wine against the Linux program.

  /usr/bin/python3 tests/windows/windows_test.py WINDOWS_BUILD PROGRAM [TEST...]

WINDOWS_BUILD is the mingw build folder (build-win: its corvaxil.exe, its
stand-in ffmpeg.exe and its Wine folder, made already), PROGRAM the Linux
corvaxil, whose runs are the references: the same options give the same
status, the same bytes on standard output and error and the same files,
named alike. The window runs on a private Xvfb, its sound through Wine's
ALSA output into a file by a private ALSA configuration."""

import concurrent.futures
import io
import os
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from PIL import Image, ImageChops

BUILD = PROGRAM = None
WINE = "/usr/lib/wine/wine64"
END_TEXT = b"        CoRVaXiL\r\nTesmora Kivolt 64K intro\r\n   First Presented at\r\n       PoNDaKE 97"
GRAB_WIDTH, GRAB_HEIGHT = 640, 480


def wine_env(**extra):
    env = dict(os.environ, WINEPREFIX=os.path.join(BUILD, "wine"), WINEDEBUG="-all", DISPLAY="")
    env.update(extra)
    return env


def windows_command(*args):
    return [WINE, os.path.join(BUILD, "src", "corvaxil.exe"), *args]


def files_in(folder):
    """Every file under folder by its path there, with its bytes."""
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class Run:
    """One program's run in a folder of its own: status, output and files."""

    def __init__(self, command, folder, stdin=b"", env=None, folders=()):
        os.makedirs(folder)
        for name in folders:
            os.makedirs(os.path.join(folder, name))
        done = subprocess.run(command, cwd=folder, input=stdin, capture_output=True, env=env, timeout=300)
        self.status, self.out, self.err = done.returncode, done.stdout, done.stderr
        self.files = files_in(folder)


class Windows(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory(prefix="corvaxil-windows-")
        self.runs = 0

    def tearDown(self):
        self.scratch.cleanup()

    def folder(self):
        self.runs += 1
        return os.path.join(self.scratch.name, str(self.runs))

    def both(self, args, stdin=b"", folders=()):
        """The Windows and the Linux program on the same options, side by side."""
        with concurrent.futures.ThreadPoolExecutor(2) as pool:
            windows = pool.submit(Run, windows_command(*args), self.folder(), stdin, wine_env(), folders)
            linux = pool.submit(Run, [PROGRAM, *args], self.folder(), stdin, None, folders)
            return windows.result(), linux.result()

    def assertSameRun(self, args, stdin=b"", folders=()):
        windows, linux = self.both(args, stdin, folders)
        self.assertEqual((windows.status, windows.err), (linux.status, linux.err), args)
        self.assertEqual(windows.out, linux.out, args)
        self.assertEqual(sorted(windows.files), sorted(linux.files), args)
        for name in linux.files:
            self.assertTrue(windows.files[name] == linux.files[name], f"{name} differs with {args}")
        return windows

    def test_headless_runs_write_the_linux_bytes(self):
        captures = ["--trace", "show.trace", "--wav", "show.wav"]
        cases = [
            ["--headless", "--port", "1", *captures],
            ["--headless", "--port", "0", "--esc-at-tick", "6900", *captures],
            ["--headless", "--port", "1", "--start-at", "1:15", "--esc-at-tick", "5000", *captures],
            ["--headless", "--port", "1", "--start-at", "RunMorphObject", "--trace", "-"],
            ["--headless", "--port", "1", "--esc-at-tick", "300", "--frames", "frames", "--frames-from", "250",
             "--frames-to", "256"],
        ]
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            for args, run in zip(cases, pool.map(lambda args: self.assertSameRun(args, folders=["frames"]), cases)):
                self.assertEqual(run.status, 0, args)
                self.assertTrue(run.out.endswith(END_TEXT), args)
        self.assertEqual(len(run.files), 10)  # the retraces of ticks 250 to 256

    def test_non_ascii_paths_name_the_same_files(self):
        run = self.assertSameRun(["--headless", "--port", "1", "--esc-at-tick", "200", "--trace", "spür é.trace",
                                  "--wav", "Tön.wav", "--frames", "Bilder ö", "--frames-to", "1"],
                                 folders=["Bilder ö"])
        self.assertEqual(sorted(run.files), ["Bilder ö/000000.png", "Bilder ö/000001.png", "Tön.wav", "spür é.trace"])

    def test_the_prompt_and_its_ends_as_on_linux(self):
        for stdin in (b"a74", b"x", b""):
            run = self.assertSameRun(["--headless", "--esc-at-tick", "200"], stdin=stdin)
            self.assertEqual(run.status, 0 if stdin == b"a74" else 1, stdin)
        for args in (["--port", "9"], ["--headless", "--start-at", "9:00"], ["--frames", "missing/"],
                     ["--help"], ["--version"]):
            self.assertSameRun(args)

    def test_a_second_run_replaces_the_files_of_the_first(self):
        folder = self.folder()
        os.makedirs(folder)
        for tick in ("200", "300"):
            done = subprocess.run(windows_command("--headless", "--port", "1", "--esc-at-tick", tick, "--trace",
                                                  "show.trace", "--wav", "show.wav"),
                                  cwd=folder, capture_output=True, env=wine_env(), timeout=300)
            self.assertEqual((done.returncode, done.stderr), (0, b""))
        linux = Run([PROGRAM, "--headless", "--port", "1", "--esc-at-tick", "300", "--trace", "show.trace",
                     "--wav", "show.wav"], self.folder())
        self.assertTrue(files_in(folder) == linux.files)

    def test_a_reader_gone_from_standard_output_ends_the_show_at_once(self):
        folder = self.folder()
        os.makedirs(folder)
        show = subprocess.Popen(windows_command("--headless", "--port", "1", "--trace", "show.trace"), cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=wine_env())
        show.stdout.read(5)
        show.stdout.close()
        self.assertEqual(show.wait(timeout=120), 0)
        with open(os.path.join(folder, "show.trace")) as f:
            lines = f.read().splitlines()
        self.assertEqual(lines[-1].split("\t")[1:], ["end", "0"])
        self.assertLess(int(lines[-1].split("\t")[0]), 9000)  # it did not play the whole show

    def test_a_recording_hands_ffmpeg_its_pipes(self):
        # An ffmpeg on each side that counts what it reads from its
        # descriptors 3 and 4 and writes the counts to its output file.
        tools = os.path.join(self.scratch.name, "tools")
        os.makedirs(tools)
        with open(os.path.join(tools, "ffmpeg"), "w") as f:
            f.write("#!/usr/bin/python3\nimport os, sys, threading\n"
                    "taken = [0, 0]\n"
                    "def read(i):\n"
                    "    while chunk := os.read(3 + i, 65536): taken[i] += len(chunk)\n"
                    "readers = [threading.Thread(target=read, args=(i,)) for i in (0, 1)]\n"
                    "for r in readers: r.start()\n"
                    "for r in readers: r.join()\n"
                    "open(sys.argv[-1][5:], 'w').write(f'video {taken[0]} audio {taken[1]}\\n')\n")
        os.chmod(os.path.join(tools, "ffmpeg"), 0o755)
        args = ["--headless", "--port", "1", "--esc-at-tick", "150", "--record", "show.mkv"]
        path = os.path.join(BUILD, "tests", "windows", "ffmpeg")
        windows = Run(windows_command(*args), self.folder(), env=wine_env(WINEPATH="Z:" + path.replace("/", "\\")))
        linux = Run([PROGRAM, *args], self.folder(), env=dict(os.environ, PATH=tools + ":" + os.environ["PATH"]))
        self.assertEqual((windows.status, windows.err), (0, b""))
        self.assertEqual(windows.files, linux.files)
        self.assertTrue(windows.files["show.mkv"].startswith(b"video "))

    def test_the_window_shows_the_headless_frames_and_plays_its_sound(self):
        folder = self.folder()
        os.makedirs(folder)
        reference = Run([PROGRAM, "--headless", "--port", "1", "--frames", "frames", "--frames-to", "700"],
                        self.folder(), folders=["frames"])
        self.assertEqual(reference.status, 0)
        with tempfile.TemporaryFile() as number:
            server = subprocess.Popen(["Xvfb", "-displayfd", str(number.fileno()), "-screen", "0",
                                       f"{GRAB_WIDTH}x{GRAB_HEIGHT}x24", "-nolisten", "tcp"],
                                      pass_fds=[number.fileno()], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL)
            try:
                display = ""
                for _ in range(100):
                    number.seek(0)
                    display = number.read().decode().strip()
                    if display:
                        break
                    time.sleep(0.1)
                self.assertTrue(display, "Xvfb did not start")
                self.window_run(folder, ":" + display, reference)
            finally:
                server.terminate()
                server.wait()

    def window_run(self, folder, display, reference):
        sound = os.path.join(folder, "sound.raw")
        alsa = os.path.join(folder, "asound.conf")
        with open(alsa, "w") as f:
            f.write(f'pcm.!default {{ type file slave.pcm "null" file "{sound}" format "raw" }}\n')
        # Wine's own mixer hands WASAPI and DirectSound 48 kHz floats, which
        # SDL resamples to; its winmm passes the show's 44,100 Hz 16-bit on.
        # A Wine folder of the window's own, made once: the desktop of a Wine
        # started without a display, as the other runs are, makes no window.
        env = wine_env(DISPLAY=display, SDL_AUDIODRIVER="winmm", WINEDLLOVERRIDES="winepulse.drv=d",
                       ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:" + alsa,
                       WINEPREFIX=os.path.join(BUILD, "wine-window"))
        if not os.path.exists(os.path.join(env["WINEPREFIX"], "system.reg")):
            subprocess.run([WINE, "wineboot", "-i"], env=env, capture_output=True, check=True, timeout=300)
        show = subprocess.Popen(windows_command("--port", "1", "--fullscreen", "--stats", "--trace", "-"), cwd=folder,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        err = []
        reader = threading.Thread(target=lambda: err.extend(iter(show.stderr.readline, b"")))
        reader.start()
        out = []
        threading.Thread(target=lambda: out.append(show.stdout.read())).start()
        try:
            # The trace reaches its pipe line by line while the show runs.
            deadline = time.monotonic() + 60
            while not any(b"\tenter\tRunOpeningTunnel" in line for line in err):
                self.assertLess(time.monotonic(), deadline, b"".join(err))
                self.assertIsNone(show.poll(), b"".join(err))
                time.sleep(0.05)
            grab = subprocess.run(["ffmpeg", "-v", "error", "-f", "x11grab", "-draw_mouse", "0", "-framerate", "15",
                                   "-video_size", f"{GRAB_WIDTH}x{GRAB_HEIGHT}", "-i", display, "-t", "3",
                                   "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"], capture_output=True, timeout=60)
            self.assertEqual(grab.returncode, 0, grab.stderr)
            self.assertIsNone(show.poll(), b"the show ended before Esc: " + b"".join(err))
            subprocess.run(["xdotool", "search", "--name", "CoRVaXiL", "key", "Escape"], env=env, check=True,
                           capture_output=True, timeout=30)
            self.assertEqual(show.wait(timeout=60), 0, b"".join(err))
        finally:
            if show.poll() is None:
                show.kill()
            reader.join()
        lines = [line.decode() for line in err]
        trace = [line for line in lines if not line.startswith("corvaxil: ")]
        self.assertIn("quit", [line.split("\t")[1].rstrip("\n") for line in trace])
        self.assertEqual(trace[-1].rstrip("\n").split("\t")[1:], ["end", "0"])
        self.assertTrue(out[0].endswith(END_TEXT))
        stats = [line for line in lines if line.startswith("corvaxil: ") and "retraces" in line]
        # The renderer SDL made chose the presenter, not a look for Linux's GPU devices.
        self.assertEqual(len(stats), 1, lines)
        self.assertIn("presenter on direct3d", stats[0])
        self.assertPicturesAreFrames(grab.stdout, reference)
        # The sound of the headless show with Esc where the window saw it.
        quit_tick = next(line.split("\t")[0] for line in trace if line.split("\t")[1].rstrip("\n") == "quit")
        heard = Run([PROGRAM, "--headless", "--port", "1", "--esc-at-tick", quit_tick, "--wav", "show.wav"],
                    self.folder())
        self.assertSameSound(sound, heard.files["show.wav"])

    def assertPicturesAreFrames(self, grabbed, reference):
        # The headless pictures, each once (a picture lasts several retraces).
        shown = {Image.open(io.BytesIO(png)).convert("RGB").tobytes()
                 for name, png in reference.files.items() if name.startswith("frames/")}
        frames = [Image.frombytes("RGB", (320, 200), rgb) for rgb in shown]
        size = GRAB_WIDTH * GRAB_HEIGHT * 3
        pictures = 0
        for at in range(0, len(grabbed) - size + 1, size):
            # The centre of each pixel's block, back at 320x200.
            picture = Image.frombytes("RGB", (GRAB_WIDTH, GRAB_HEIGHT), grabbed[at:at + size]).resize(
                (320, 200), Image.NEAREST)
            if picture.getbbox() is None:
                continue  # black: before the first picture
            pictures += 1
            # Equal but for the rounding of linear filtering.
            same = any(max(hi for _, hi in ImageChops.difference(picture, frame).getextrema()) <= 3
                       for frame in frames)
            self.assertTrue(same, f"grab {at // size} is no frame the show renders")
        self.assertGreater(pictures, 10, "the window showed too few pictures")

    def assertSameSound(self, raw_path, wav):
        with open(raw_path, "rb") as f:
            window = f.read()
        data = wav[wav.index(b"data") + 8:]

        def from_first_sound(samples):
            for at in range(0, len(samples) - 3, 4):
                if samples[at:at + 4] != b"\0\0\0\0":
                    return samples[at:len(samples) - (len(samples) - at) % 4]
            return b""

        window, headless = from_first_sound(window), from_first_sound(data)
        # The card is reset where the show looks at the quit next, within
        # a frame period (40 ms) after it: at a wall moment in the window.
        compared = len(headless) - 44100 // 25 * 4
        # A device starved by a busy machine plays silence the show never
        # wrote (Wine hands ALSA a period of zeros) and then goes on where it
        # was: such a gap is skipped, anything else is a difference. (The
        # real-time host's own sound is held to the WAV without gaps in its
        # in-process tests.)
        at, skipped = 0, 0
        while at < compared and skipped + at + 4 <= len(window):
            if window[skipped + at:skipped + at + 4] == headless[at:at + 4]:
                at += 4
                continue
            zeros = 0
            while window[skipped + at + zeros:skipped + at + zeros + 4] == b"\0\0\0\0":
                zeros += 4
            resumes = window[skipped + at + zeros:skipped + at + zeros + 4] == headless[at:at + 4]
            self.assertTrue(zeros and resumes,
                            f"the window's sound leaves the headless WAV's at frame {at // 4} of {compared // 4}")
            skipped += zeros
        self.assertGreater(at, 44100 * 4, "less than a second of sound reached the device")


if __name__ == "__main__":
    BUILD, PROGRAM = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
