// corvaxil-64k end to end: its show on the virtual clock writes the full
// program's trace, and in a private X server with SDL's x11 video and disk
// audio drivers, however it ends (Esc, a stop signal, the display gone or
// never there) its shell head's unpacked program is gone from the
// temporary folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/texts.h"
#include "support/process.h"
#include "support/scratch.h"

namespace {

using host_tests::Child;
using host_tests::Finished;
using host_tests::ScratchFolder;

const std::string kIntro = CORVAXIL_64K_PROGRAM;
const std::string kTitle = "CoRVaXiL";
const std::string kSender = std::string(CORVAXIL_BINARY_DIR) + "/tests/host/x_window_send";
constexpr auto kStartLimit = std::chrono::seconds(30);

class Intro : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkdir(temporary_.c_str(), 0700), 0); }

  // The intro, its unpacked file in temporary_, with the port answered
  // when it asks.
  std::unique_ptr<Child> Start(const std::vector<std::string>& more_env, bool asks = true) {
    std::vector<std::string> env = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder_ / "audio.raw"),
                                    "TMPDIR=" + temporary_};
    env.insert(env.end(), more_env.begin(), more_env.end());
    auto intro = std::make_unique<Child>(kIntro, std::vector<std::string>{},
                                         Child::Setup{.env = env, .terminal = true, .folder = folder_.path()});
    if (asks) {
      EXPECT_TRUE(intro->WaitForOutput("port", kStartLimit));
      intro->Type("1");
    }
    return intro;
  }
  // Once the show has its window open.
  static bool InTheShow(const host_tests::VirtualDisplay& display) {
    return host_tests::WaitUntil([&] { return host_tests::RunToEnd(kSender, {display.name(), kTitle, "name"}).status == 0; },
                                 kStartLimit);
  }
  // The output ends with the end text, the terminal's line ends aside.
  static bool EndsWithEndText(std::string out) {
    std::erase(out, '\r');
    std::string end(assets::kEndText);
    std::erase(end, '\r');
    return out.ends_with(end);
  }
  // What is left in the temporary folder.
  std::vector<std::string> LeftBehind() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(temporary_)) names.push_back(entry.path().string());
    return names;
  }

  ScratchFolder folder_;
  const std::string temporary_ = folder_ / "tmp";
  const std::string trace_ = folder_ / "trace.txt";
};

// The show on the virtual clock, made data and all, is the full program's.
TEST_F(Intro, ItsTraceIsTheFullProgramsByteForByte) {
  const auto intro = Start({"CORVAXIL_TRACE=" + trace_});
  const Finished run = intro->Wait();
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(EndsWithEndText(run.out)) << run.out;
  EXPECT_TRUE(LeftBehind().empty());
  const std::string full = folder_ / "full.txt";
  const Finished reference = host_tests::RunToEnd(host_tests::kProgram, {"--headless", "--port", "1", "--trace", full});
  ASSERT_EQ(reference.status, 0) << reference.err;
  EXPECT_TRUE(host_tests::ReadFile(trace_) == host_tests::ReadFile(full))
      << "the intro's trace differs from the full program's";
}

TEST_F(Intro, EscEndsTheShowInTheWindow) {
  host_tests::VirtualDisplay display(640, 480);
  if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
  const auto intro = Start({"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"});
  ASSERT_TRUE(InTheShow(display));
  // SDL may make the window anew for its renderer right after opening it:
  // Esc is pressed again until the show has ended.
  EXPECT_TRUE(host_tests::WaitUntil(
      [&] {
        host_tests::RunToEnd(kSender, {display.name(), kTitle, "key", "Escape"});
        return host_tests::WaitUntil([&] { return !intro->Running(); }, std::chrono::seconds(1));
      },
      kStartLimit));
  const Finished run = intro->Wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(EndsWithEndText(run.out)) << run.out;
  EXPECT_TRUE(LeftBehind().empty());
}

// Every other ending: the stop signals take the show's exit path; a display
// gone under the window, or none at all, ends it with a fault.
TEST_F(Intro, EveryEndingLeavesNoFileBehind) {
  const struct {
    const char* name;
    int signal;         // sent in the show, or 0
    bool kill_display;  // the X server killed in the show
    bool display;       // whether there is one at all
    int status;
  } cases[] = {
      {"SIGTERM", SIGTERM, false, true, 0},
      {"SIGINT", SIGINT, false, true, 0},
      {"SIGHUP", SIGHUP, false, true, 0},
      {"display killed", 0, true, true, 1},
      {"no display", 0, false, false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host_tests::VirtualDisplay display(640, 480);
    if (!display.ok()) GTEST_SKIP() << "Xvfb is not installed";
    const std::vector<std::string> display_env =
        c.display ? std::vector<std::string>{"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11"}
                  : std::vector<std::string>{"DISPLAY=", "SDL_VIDEODRIVER=x11"};
    const auto intro = Start(display_env, c.display);
    if (c.display) {
      ASSERT_TRUE(InTheShow(display));
      if (c.signal != 0) intro->Signal(c.signal);
      if (c.kill_display) display.Kill();
    }
    const Finished run = intro->Wait();
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_TRUE(EndsWithEndText(run.out)) << run.out;
    }
    EXPECT_TRUE(LeftBehind().empty());
  }
}

// A machine without xz: the head says so, stops before the packed bytes and
// leaves no temporary file.
TEST_F(Intro, WithoutXzTheHeadSaysSoAndLeavesNothing) {
  const std::string tools = folder_ / "bin";
  std::filesystem::create_directory(tools);
  for (const char* tool : {"sh", "tail", "mktemp", "chmod", "rm"}) {
    for (const char* folder : {"/usr/bin/", "/bin/"}) {
      if (std::filesystem::exists(std::string(folder) + tool)) {
        std::filesystem::create_symlink(std::string(folder) + tool, tools + "/" + tool);
        break;
      }
    }
  }
  Child intro("/bin/sh", {kIntro}, {.env = {"PATH=" + tools, "TMPDIR=" + temporary_}});
  const Finished run = intro.Wait();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("xz"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_TRUE(LeftBehind().empty());
}

// Options are refused, with the one way it takes to be checked named.
TEST_F(Intro, TakesNoOptions) {
  const Finished run = host_tests::RunToEnd(kIntro, {"--port", "1"});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("CORVAXIL_TRACE"), std::string::npos) << run.err;
}

// The unpacked program removes the file it is told it was unpacked to only
// when that file is itself.
TEST_F(Intro, RemovesNoFileButItsOwn) {
  const std::string program = std::filesystem::path(kIntro).parent_path() / "corvaxil-64k-stripped";
  const std::string other = folder_ / "other";
  std::ofstream(other) << "kept";
  Child intro(program, {"--port", "1"}, {.env = {"CORVAXIL_UNPACKED=" + other}});
  EXPECT_EQ(intro.Wait().status, 2);
  EXPECT_TRUE(std::filesystem::exists(other));
}

}  // namespace
