// The program as a user runs it: options, the port prompt's end of input,
// stop signals.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "assets/texts.h"
#include "support/process.h"

namespace {

using host_tests::kProgram;

// What one finished run left behind; status stays -1 until Start has reaped the child.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Returns only at end of file or on a read error, so each copy of the pipe's write end must be
// closed first.
std::string Slurp(int fd) {
  std::string text;
  std::array<char, 4096> buffer{};
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) text.append(buffer.data(), static_cast<std::size_t>(n));
  return text;
}

// Runs the program with the given arguments. stdin is a pipe that gets
// input and is closed unless keep_input_open; a signal, if one is given, is
// sent once the port prompt is out (the program waits there for a key).
ProgramRun Start(std::vector<std::string> args, const std::string& input, bool keep_input_open = false,
                 int signal_number = 0, const std::vector<const char*>& unset = {}) {
  int in[2], out[2], err[2];
  EXPECT_EQ(pipe(in), 0);
  EXPECT_EQ(pipe(out), 0);
  EXPECT_EQ(pipe(err), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must drop its copy of in[1] too: while it held that end, its own standard input
    // could never reach the end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    for (const char* name : unset) unsetenv(name);
    std::vector<char*> argv{const_cast<char*>(kProgram.c_str())};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(kProgram.c_str(), argv.data());
    // Reached only if execv fails. _exit leaves the forked copy of the test process without
    // running its exit handlers or flushing its buffers.
    _exit(127);
  }
  // With these write ends still open here, Slurp would wait forever after the program has gone.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (!input.empty()) {
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  }
  if (!keep_input_open) close(in[1]);
  ProgramRun run;
  if (signal_number != 0) {
    std::array<char, 4096> buffer{};
    // The prompt may arrive in pieces, so the search covers all text gathered so far; end of
    // output also ends the loop.
    for (ssize_t n; run.out.find(assets::kPortPrompt) == std::string::npos &&
                    (n = read(out[0], buffer.data(), buffer.size())) > 0;)
      run.out.append(buffer.data(), static_cast<std::size_t>(n));
    kill(pid, signal_number);
  }
  // Appends, because the wait for the prompt has already taken that text out of the pipe.
  run.out += Slurp(out[0]);
  run.err = Slurp(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Held open until the program is reaped, so end of input can't be what stopped it.
  if (keep_input_open) close(in[1]);
  close(out[0]);
  close(err[0]);
  // An unhandled SIGTERM (15) gives 143, distinct from the 0 of a clean exit.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::size_t Lines(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(Program, BadOptionsStopBeforeAnythingStartsWithStatusTwo) {
  const std::vector<std::vector<std::string>> bad = {
      {"--bogus"},          {"--port"},  {"--port", "7"},           {"--port", "x"},
      {"--scale", "0"},     {"--esc-at-tick", "-3"}, {"--esc-at-tick", "0"}, {"--trace", "/nonexistent-dir/t.txt"},
      {"--headless", "--frames", "/nonexistent-dir"},
  };
  for (const auto& args : bad) {
    const ProgramRun run = Start(args, "");
    EXPECT_EQ(run.status, 2) << args[0];
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
    // Empty output shows that not even the port prompt was printed.
    EXPECT_TRUE(run.out.empty()) << args[0];
  }
}

TEST(Program, HelpAndVersion) {
  EXPECT_EQ(Start({"--help"}, "").status, 0);
  const ProgramRun version = Start({"--version"}, "");
  EXPECT_EQ(version.status, 0);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(version.out.rfind("corvaxil ", 0), 0u);
}

TEST(Program, EndOfInputAtThePromptStopsWithStatusOne) {
  const ProgramRun run = Start({"--headless"}, "x");  // one rejected key, then the end
  EXPECT_EQ(run.status, 1);
  // One prompt at the start and one more after the refused x.
  EXPECT_EQ(run.out, std::string(assets::kPortPrompt) + std::string(assets::kPortPrompt));
  EXPECT_EQ(Lines(run.err), 1u);
}

TEST(Program, WithoutADisplayItSaysSoBeforeThePromptWithStatusOne) {
  // The variables are unset in the child only, so the other tests keep their environment.
  const ProgramRun run = Start({"--port", "1"}, "", false, 0, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find("--headless"), std::string::npos);
}

TEST(Program, TerminateSignalTakesTheShowsExitPath) {
  for (int sig : {SIGTERM, SIGINT}) {
    const ProgramRun run = Start({"--headless"}, "", true, sig);
    EXPECT_EQ(run.status, 0) << sig;
    // Exact equality also rules out a second prompt between the signal and the end text.
    EXPECT_EQ(run.out, std::string(assets::kPortPrompt) + std::string(assets::kEndText)) << sig;
  }
}

}  // namespace
