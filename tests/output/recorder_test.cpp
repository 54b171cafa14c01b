// The recorder's ffmpeg command line, and the recorder against an ffmpeg
// that takes nothing: it gives up once its patience is spent, ends ffmpeg
// and leaves no file; without descriptors for its pipes it says why.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "output/recorder.h"
#include "support/scratch.h"

namespace {

using namespace std::chrono_literals;

TEST(RecordArguments, NativeRateExactAndSizeAndRateAsAsked) {
  output::VideoSettings video{.path = "x.mkv"};
  // Finds a flag directly followed by its value, so a value standing after some other flag doesn't
  // count. Comparing i + 1 with the size keeps an empty list from wrapping an unsigned
  // subtraction.
  auto has = [](const std::vector<std::string>& args, const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == a && args[i + 1] == b) return true;
    }
    return false;
  };
  const auto master = output::RecordArguments(video, "file:x.part.mkv");
  // About 70.086 frames a second, passed as a fraction so that nothing is rounded.
  EXPECT_TRUE(has(master, "-framerate", "25175000/359200"));
  EXPECT_TRUE(has(master, "-vf", "scale=1280:960:flags=neighbor,setsar=1"));
  EXPECT_TRUE(has(master, "-c:v", "ffv1"));
  EXPECT_TRUE(has(master, "-c:a", "flac"));
  EXPECT_TRUE(has(master, "-f", "matroska"));
  video.path = "x.mp4";
  video.fps = 60;
  video.width = 640;
  video.height = 480;
  const auto copy = output::RecordArguments(video, "pipe:5");
  EXPECT_TRUE(has(copy, "-vf", "fps=60,scale=640:480:flags=neighbor,setsar=1"));
  EXPECT_TRUE(has(copy, "-c:v", "libx264"));
  EXPECT_TRUE(has(copy, "-f", "mp4"));
  // ffmpeg applies options to the file named after them, so the output has to come last.
  EXPECT_EQ(copy.back(), "pipe:5");
}

// Whether the process with this id has ended.
bool Ended(long pid) {
#ifdef _WIN32
  // An id that can't be opened counts as ended; the wait of 0 asks without blocking.
  const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
#else
  // Signal 0 is not delivered, it tests whether the process exists. A child that has exited but
  // not been reaped still exists, so this asks for the reaping too.
  return kill(static_cast<pid_t>(pid), 0) != 0;
#endif
}

TEST(Recorder, AnFfmpegThatStopsTakingIsEndedAndLeavesNothing) {
  host_tests::ScratchFolder folder;
  {
    output::Recorder recorder(STALLED_FFMPEG, {.path = folder / "r.mkv"}, {}, {.stalled = 300ms, .stopping = 300ms});
    ASSERT_TRUE(recorder.ok()) << recorder.problem();
    const std::vector<std::uint8_t> frame(320 * 200 * 3);
    // The 10 s bound ends the loop if the recorder goes on accepting frames, and the check after
    // it then fails.
    const auto start = std::chrono::steady_clock::now();
    while (recorder.ok() && std::chrono::steady_clock::now() - start < 10s) recorder.AppendFrame(frame);
    EXPECT_FALSE(recorder.ok());
    EXPECT_FALSE(recorder.problem().empty());
    EXPECT_FALSE(recorder.Finish());
  }
  // Looked at once the recorder is destroyed. The pid file is the stalled program's own note, so
  // another name here would be the recorder's leftover.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"pid"});
  const long ffmpeg = std::stol(host_tests::ReadFile(folder / "pid"));
  EXPECT_TRUE(host_tests::WaitUntil([&] { return Ended(ffmpeg); }, 1s));
}

#ifndef _WIN32
TEST(Recorder, WithoutDescriptorsForItsPipesSaysWhyAndLeavesNothing) {
  host_tests::ScratchFolder folder;
  // Room for one more descriptor, the output file's, and no more.
  const int lowest_free = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest_free, 0);
  close(lowest_free);
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlim_t saved = limit.rlim_cur;
  // The limit is one above the highest descriptor number allowed: with 3 the lowest free, a limit
  // of 4 lets 3 be opened and the next open fails with EMFILE.
  limit.rlim_cur = static_cast<rlim_t>(lowest_free) + 1;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  {
    output::Recorder recorder("/bin/true", {.path = folder / "r.mkv"}, {});
    // Put back before the checks, so that listing the folder can open a descriptor again.
    limit.rlim_cur = saved;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_TRUE(recorder.output_opened());
    EXPECT_FALSE(recorder.ok());
    EXPECT_EQ(recorder.problem(), std::strerror(EMFILE));
  }
  EXPECT_TRUE(folder.Names().empty());
}
#endif

}  // namespace
