// The recorder against an ffmpeg that takes nothing: it gives up once the
// patience is spent, ends ffmpeg and leaves no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "output/recorder.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

TEST(Recorder, AnFfmpegThatStopsTakingIsEndedAndLeavesNothing) {
  host_tests::ScratchFolder folder;
  const std::string fake = folder / "ffmpeg";
  std::ofstream(fake) << "#!/bin/sh\necho $$ > " << (folder / "pid") << "\nexec sleep 1000\n";
  chmod(fake.c_str(), 0755);
  {
    output::Recorder recorder(fake, {.path = folder / "r.mkv"}, {}, {.stalled = 300ms, .stopping = 300ms});
    ASSERT_TRUE(recorder.ok());
    const std::vector<std::uint8_t> frame(320 * 200 * 3);
    const auto start = std::chrono::steady_clock::now();
    while (recorder.ok() && std::chrono::steady_clock::now() - start < 10s) recorder.AppendFrame(frame);
    EXPECT_FALSE(recorder.ok());
    EXPECT_FALSE(recorder.problem().empty());
    EXPECT_FALSE(recorder.Finish());
  }
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"ffmpeg", "pid"}));
  const pid_t ffmpeg = std::stoi(host_tests::ReadFile(folder / "pid"));
  EXPECT_TRUE(host_tests::WaitUntil([&] { return kill(ffmpeg, 0) != 0; }, 1s));
}

}  // namespace
