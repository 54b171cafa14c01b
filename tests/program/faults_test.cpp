// The program under a careless or hostile user: output paths of every kind,
// an ffmpeg that never reads, and the stop signals at the prompt and during
// the show, each judged by the status, the files left on disk and the
// terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/texts.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;
using host_tests::Child;
using host_tests::Finished;
using host_tests::ScratchFolder;

void WriteFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
  std::ofstream(path, std::ios::binary) << text;
  chmod(path.c_str(), mode);
}

struct stat StatOf(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// A shell line that runs the program with its arguments after it.
std::vector<std::string> ThroughShell(const std::string& line, std::vector<std::string> args) {
  args.insert(args.begin(), {"-c", line, host_tests::kProgram});
  return args;
}

// One output path as a user might give it: what is on disk before, the
// command line, and what the run must leave.
struct PathCase {
  const char* what;
  std::vector<std::string> args;  // after --headless; relative to the run's folder
  int status;
  std::vector<std::string> names;  // the folder afterwards, sorted
  std::function<void(const ScratchFolder&)> prepare = [](const ScratchFolder&) {};
  std::function<void(const ScratchFolder&, const Finished&)> check = [](const ScratchFolder&, const Finished&) {};
  std::string shell = {};  // run through /bin/sh -c with this line, if given
  bool needs_ffmpeg = false;
  bool needs_root = false;
};

TEST(OutputPaths, StatusAndFilesOnDisk) {
  const std::string long_name = std::string(246, 'a') + ".wav";  // 250 bytes, a valid name
  const std::vector<PathCase> cases = {
      {.what = "a folder as the WAV file",
       .args = {"--port", "1", "--wav", "d"},
       .status = 2,
       .names = {"d"},
       .prepare = [](const ScratchFolder& f) { mkdir((f / "d").c_str(), 0755); }},
      {.what = "a recording named only by its extension",
       .args = {"--port", "1", "--record", "d/.mkv"},
       .status = 2,
       .names = {"d"},
       .prepare = [](const ScratchFolder& f) { mkdir((f / "d").c_str(), 0755); }},
      {.what = "one file for the trace and the sound", .args = {"--port", "1", "--trace", "x", "--wav", "./x"}, .status = 2, .names = {}},
      {.what = "one file for the recording and the sound",
       .args = {"--port", "1", "--record", "same.mkv", "--wav", "same.mkv"},
       .status = 2,
       .names = {}},
      {.what = "a name of 250 bytes",
       .args = {"--port", "1", "--esc-at-tick", "20", "--wav", long_name},
       .status = 0,
       .names = {long_name}},
      {.what = "a failed run leaves the old file as it was",
       .args = {"--wav", "show.wav"},  // no port: standard input ends at the prompt
       .status = 1,
       .names = {"show.wav"},
       .prepare = [](const ScratchFolder& f) { WriteFile(f / "show.wav", "old"); },
       .check = [](const ScratchFolder& f, const Finished&) { EXPECT_EQ(host_tests::ReadFile(f / "show.wav"), "old"); }},
      {.what = "a replaced file keeps its mode",
       .args = {"--port", "1", "--esc-at-tick", "20", "--trace", "t"},
       .status = 0,
       .names = {"t"},
       .prepare = [](const ScratchFolder& f) { WriteFile(f / "t", "old", 0600); },
       .check =
           [](const ScratchFolder& f, const Finished&) {
             EXPECT_EQ(StatOf(f / "t").st_mode & 0777, 0600u);
             EXPECT_NE(host_tests::ReadFile(f / "t"), "old");
           }},
      {.what = "a device is written, not replaced",
       .args = {"--port", "1", "--esc-at-tick", "20", "--wav", "full"},
       .status = 1,  // the device is full
       .names = {"full"},
       .prepare = [](const ScratchFolder& f) { mknod((f / "full").c_str(), S_IFCHR | 0666, makedev(1, 7)); },
       .check = [](const ScratchFolder& f, const Finished&) { EXPECT_TRUE(S_ISCHR(StatOf(f / "full").st_mode)); },
       .needs_root = true},
      {.what = "a FIFO is written, not replaced",
       .args = {"--port", "1", "--esc-at-tick", "20", "--wav", "fifo"},
       .status = 0,
       .names = {"fifo", "got"},
       .prepare = [](const ScratchFolder& f) { mkfifo((f / "fifo").c_str(), 0644); },
       .check =
           [](const ScratchFolder& f, const Finished&) {
             EXPECT_TRUE(S_ISFIFO(StatOf(f / "fifo").st_mode));
             EXPECT_EQ(host_tests::ReadFile(f / "got").substr(0, 4), "RIFF");
           },
       .shell = "cat fifo > got & \"$0\" \"$@\"; status=$?; wait; exit $status"},
      {.what = "standard output named as the WAV file",
       .args = {"--port", "1", "--esc-at-tick", "20", "--wav", "/dev/stdout"},
       .status = 0,
       .names = {},
       .check = [](const ScratchFolder&, const Finished& run) { EXPECT_NE(run.out.find("RIFF"), std::string::npos); }},
      {.what = "standard output closed: the trace holds no prompt",
       .args = {"--port", "1", "--esc-at-tick", "20", "--trace", "t"},
       .status = 0,
       .names = {"t"},
       .check =
           [](const ScratchFolder& f, const Finished&) {
             EXPECT_EQ(host_tests::ReadFile(f / "t").find("port"), std::string::npos);
           },
       .shell = "exec \"$0\" \"$@\" >&-"},
      {.what = "standard output and error closed: one WAV header, no trace lines in it",
       .args = {"--port", "1", "--esc-at-tick", "20", "--wav", "w", "--trace", "-"},
       .status = 0,
       .names = {"w"},
       .check =
           [](const ScratchFolder& f, const Finished&) {
             const std::string wav = host_tests::ReadFile(f / "w");
             EXPECT_EQ(wav.find("RIFF", 1), std::string::npos);
             EXPECT_EQ(wav.find("\tframe\t"), std::string::npos);
           },
       .shell = "exec \"$0\" \"$@\" >&- 2>&-"},
      {.what = "a recording named like a protocol", .args = {"--port", "1", "--esc-at-tick", "20", "--record", "pipe:1.mkv"}, .status = 0, .names = {"pipe:1.mkv"}, .needs_ffmpeg = true},
      {.what = "a recording named like the file protocol", .args = {"--port", "1", "--esc-at-tick", "20", "--record", "file:f.mkv"}, .status = 0, .names = {"file:f.mkv"}, .needs_ffmpeg = true},
      {.what = "a recording named like an option", .args = {"--port", "1", "--esc-at-tick", "20", "--record", "-o.mp4"}, .status = 0, .names = {"-o.mp4"}, .needs_ffmpeg = true},
  };
  const bool ffmpeg = host_tests::IsOnPath("ffmpeg");
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.needs_ffmpeg && !ffmpeg) || (c.needs_root && geteuid() != 0)) continue;
    ScratchFolder folder;
    c.prepare(folder);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--headless");
    const Child::Setup setup{.env = {}, .terminal = false, .folder = folder.path()};
    Child child(c.shell.empty() ? host_tests::kProgram : "/bin/sh", c.shell.empty() ? args : ThroughShell(c.shell, args),
                setup);
    const Finished run = child.Wait();
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    EXPECT_EQ(folder.Names(), c.names);
    c.check(folder, run);
  }
}

// An ffmpeg that stops reading holds the show in the recorder's wait; SIGTERM
// must still end the run at once, and leave neither a file nor ffmpeg; the
// trace's end line is the run's status.
TEST(StalledRecorder, SigtermEndsTheRunWithinASecondLeavingNothing) {
  ScratchFolder tools;
  ScratchFolder run_folder;
  // It takes the first byte of the picture, so the show is recording, then no more.
  WriteFile(tools / "ffmpeg",
            "#!/bin/sh\nhead -c 1 <&3 >/dev/null\necho $$ > " + (tools / "pid") + "\nexec sleep 1000\n", 0755);
  Child child(host_tests::kProgram, {"--headless", "--port", "1", "--record", "r.mkv", "--trace", "-"},
              {.env = {"PATH=" + tools.path() + ":/usr/bin:/bin"}, .terminal = false, .folder = run_folder.path()});
  ASSERT_TRUE(host_tests::WaitUntil([&] { return Exists(tools / "pid"); }, 10s));
  const auto signalled = std::chrono::steady_clock::now();
  child.Signal(SIGTERM);
  const Finished run = child.Wait();
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, 1s);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ffmpeg"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.ends_with(assets::kEndText));
  const auto ends = host_tests::TraceLines(run.err, "end");
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(ends[0].value, "1");  // the program's status, though the show itself ended well
  EXPECT_TRUE(run_folder.Names().empty());  // no temporary stays
  const pid_t ffmpeg = std::stoi(host_tests::ReadFile(tools / "pid"));
  EXPECT_TRUE(host_tests::WaitUntil([&] { return kill(ffmpeg, 0) != 0; }, 1s)) << "ffmpeg still runs";
}

// A stop at the prompt or during the show, with standard input and output on
// a pseudo-terminal: the exit path runs, the terminal is as it was, the
// trace is whole and no temporary file stays.
TEST(StopSignals, AtThePromptAndDuringTheShowTakeTheExitPath) {
  enum class Moment { kPrompt, kShow };
  struct Case {
    int signal;  // 0: the reader of standard output goes away
    Moment moment;
  };
  std::vector<Case> cases;
  for (const int signal : {SIGHUP, SIGQUIT, SIGTERM, SIGINT, 0}) {
    for (const Moment moment : {Moment::kPrompt, Moment::kShow}) cases.push_back({signal, moment});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.moment == Moment::kPrompt ? " at the prompt" : " in the show"));
    ScratchFolder folder;
    std::vector<std::string> args = {"--trace", "t"};
    std::vector<std::string> env;
    if (c.moment == Moment::kPrompt) {
      args.insert(args.begin(), "--headless");
    } else if (c.signal != 0) {
      // The window host on SDL's dummy drivers plays in real time.
      args.insert(args.begin(), {"--port", "1"});
      env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    } else {
      args.insert(args.begin(), {"--headless", "--port", "1"});
    }
    const Child::Setup setup{.env = env, .terminal = true, .folder = folder.path()};
    const std::string line = "\"$0\" \"$@\" | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}";
    Child child(c.signal == 0 ? "/bin/bash" : host_tests::kProgram, c.signal == 0 ? ThroughShell(line, args) : args,
                setup);
    if (c.signal != 0) {
      // The prompt is on the terminal; in the show, the trace's first lines have reached its file.
      if (c.moment == Moment::kPrompt) {
        ASSERT_TRUE(child.WaitForOutput("6. 260", 20s));
      } else {
        ASSERT_TRUE(host_tests::WaitForTraceLines(folder / "t", "enter", 1, 20s));
      }
      child.Signal(c.signal);
    }
    termios after{};
    const int terminal = child.terminal();
    const Finished run = child.Wait();
    ASSERT_EQ(tcgetattr(terminal, &after), 0);
    EXPECT_EQ(run.status, 0) << run.err;
    if (c.signal != 0) {
      EXPECT_NE(run.out.find("PoNDaKE 97"), std::string::npos) << run.out;
    }
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"t"});
    const auto ends = host_tests::TraceLines(host_tests::ReadFile(folder / "t"), "end");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].value, "0");
  }
}

}  // namespace

// Whether the program's terminal is in its raw mode, waiting for the key.
bool WaitsForAKey(const Child& child) {
  termios mode{};
  return tcgetattr(child.terminal(), &mode) == 0 && (mode.c_lflag & ICANON) == 0;
}

// The port prompt on a pseudo-terminal: Ctrl-D is the end of input, keys
// typed ahead of a refused key wait for the prompt again, keys typed after
// the digit don't reach the shell, and the end text starts on a line of its
// own.
TEST(TerminalPrompt, EndOfInputTypeAheadAndAFreshLine) {
  {
    Child child(host_tests::kProgram, {"--headless"}, {.env = {}, .terminal = true, .folder = ""});
    ASSERT_TRUE(host_tests::WaitUntil([&] { return WaitsForAKey(child); }, 10s));
    child.Type("\x04");
    const Finished run = child.Wait();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("standard input ended"), std::string::npos) << run.err;
  }
  {
    // In one burst: a letter and a 7 are refused, the 4 is taken.
    const std::string line = "\"$0\" \"$@\"; read -r -t 2 rest; echo \"left:[$rest]\"";
    Child child("/bin/bash", ThroughShell(line, {"--headless", "--esc-at-tick", "50", "--trace", "-"}),
                {.env = {}, .terminal = true, .folder = ""});
    ASSERT_TRUE(host_tests::WaitUntil([&] { return WaitsForAKey(child); }, 10s));
    child.Type("a74xyz\n");
    ASSERT_TRUE(child.WaitForOutput("left:[", 60s)) << "the prompt still waits for a key";
    const Finished run = child.Wait();
    const std::string_view title = assets::kPortPrompt.substr(0, assets::kPortPrompt.find('\r'));
    std::size_t prompts = 0;
    for (std::size_t at = run.out.find(title); at != std::string::npos; at = run.out.find(title, at + 1)) ++prompts;
    EXPECT_EQ(prompts, 3u) << run.out;
    EXPECT_NE(run.out.find("left:[]"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("\tend\t0"), std::string::npos) << run.err;
  }
  {
    Child child(host_tests::kProgram, {"--headless", "--port", "1", "--esc-at-tick", "50"},
                {.env = {}, .terminal = true, .folder = ""});
    const Finished run = child.Wait();
    EXPECT_EQ(run.status, 0);
    const std::size_t end_text = run.out.find(assets::kEndText.substr(0, 16));
    ASSERT_NE(end_text, std::string::npos) << run.out;
    ASSERT_GT(end_text, 0u);
    EXPECT_EQ(run.out[end_text - 1], '\n') << run.out;
  }
}
