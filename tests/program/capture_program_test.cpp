// Headless captures as a user makes them: a recording checked with ffprobe,
// the WAV file, frames that can't all be written, and the refusals before
// the show starts.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cstdlib>
#include <filesystem>

#include "assets/texts.h"
#include "support/process.h"

namespace {

using host_tests::Child;
using host_tests::Finished;
using host_tests::ScratchFolder;

// Runs the program as a child process and judges it by its exit status, its output and the files
// it leaves. RunHeadlessFor stops a show once its trace is long enough; the finished trace then
// gives the number of retraces, and dividing by this rate, about 70.086 a second, gives the length
// that ffprobe's figures must match. Tests built on Recording are skipped where ffmpeg or ffprobe
// is not installed, while the WAV, PNG and refusal tests need neither.
constexpr double kDisplayRate = 25175000.0 / 359200.0;

// Runs a headless show with the options until its trace holds that many
// retraces, then stops it as a user would (SIGTERM: the show's own exit path).
Finished RunHeadlessFor(std::vector<std::string> args, const std::string& trace, std::size_t retraces) {
  args.insert(args.begin(), {"--headless", "--port", "1", "--trace", trace});
  Child child(host_tests::kProgram, args);
  // A timeout marks the test as failed but doesn't return, so the child is still signalled and
  // waited for.
  EXPECT_TRUE(host_tests::WaitForTraceLines(trace, "frame", retraces, std::chrono::seconds(60)));
  child.Signal(SIGTERM);
  return child.Wait();
}

struct Probe {
  std::string codec;
  int width = 0;
  int height = 0;
  double frame_rate = 0;
  std::string frame_rate_text;
  long frames = 0;
  double video_seconds = 0;
  double audio_seconds = 0;
  bool has_audio = false;
};

// One ffprobe query; its output as text.
std::string Ffprobe(const std::string& query, const std::string& path, const ScratchFolder& folder) {
  // Each query overwrites this file, so its text is read back before the next one runs.
  const std::string out = folder / "probe.txt";
  EXPECT_EQ(std::system(("ffprobe -v error " + query + " '" + path + "' > '" + out + "'").c_str()), 0);
  return host_tests::ReadFile(out);
}

// A stream's length from its packets: the end of the last one.
double StreamSeconds(const std::string& stream, const std::string& path, const ScratchFolder& folder) {
  std::istringstream lines(
      Ffprobe("-select_streams " + stream + " -show_entries packet=pts_time,duration_time -of csv=p=0", path, folder));
  double end = 0;
  for (std::string line; std::getline(lines, line);) {
    const auto comma = line.find(',');
    // A packet line such as 0.500000,0.014000 ends at 0.514. The largest end is kept because
    // compressed video can store its packets out of display order.
    end = std::max(end, std::stod(line.substr(0, comma)) + std::stod(line.substr(comma + 1)));
  }
  return end;
}

Probe ProbeRecording(const std::string& path, const ScratchFolder& folder) {
  Probe probe;
  // With -count_frames ffprobe decodes the stream, so nb_read_frames is a real count and not a
  // figure from the file's header. The answer is key=value lines, accepted in whatever order they
  // come.
  std::istringstream lines(Ffprobe("-count_frames -select_streams v:0 -show_entries "
                                   "stream=codec_name,width,height,r_frame_rate,nb_read_frames "
                                   "-of default=noprint_wrappers=1",
                                   path, folder));
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "codec_name") probe.codec = value;
    if (key == "width") probe.width = std::stoi(value);
    if (key == "height") probe.height = std::stoi(value);
    if (key == "nb_read_frames") probe.frames = std::stol(value);
    if (key == "r_frame_rate") {
      probe.frame_rate_text = value;
      // The rate comes as a fraction: 125875/1796 is split at the slash and gives 70.086. The text
      // is kept as well, so that a test can ask for the exact fraction.
      probe.frame_rate = std::stod(value.substr(0, value.find('/'))) / std::stod(value.substr(value.find('/') + 1));
    }
  }
  probe.has_audio = Ffprobe("-select_streams a -show_entries stream=codec_type -of csv=p=0", path, folder)
                        .find("audio") != std::string::npos;
  probe.video_seconds = StreamSeconds("v:0", path, folder);
  if (probe.has_audio) probe.audio_seconds = StreamSeconds("a:0", path, folder);
  return probe;
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running at all.
    if (!host_tests::IsOnPath("ffmpeg") || !host_tests::IsOnPath("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  }
  ScratchFolder folder_;
};

// Master and copy: every retrace a frame at the display's rate, or a copy
// at 60 fps; either way picture and sound last as long as the show ran.
TEST_F(Recording, FrameRateCountSizeAndSoundMatchTheShow) {
  struct Case {
    std::string file;
    std::vector<std::string> extra;
    std::string codec;
    int width, height;
    double rate;
  };
  const Case cases[] = {
      {"master.mkv", {}, "ffv1", 1280, 960, kDisplayRate},
      {"exact.mp4", {}, "h264", 1280, 960, kDisplayRate},
      {"copy.mp4", {"--capture-fps", "60", "--capture-size", "640x480"}, "h264", 640, 480, 60.0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--record", folder_ / c.file};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Finished run = RunHeadlessFor(args, folder_ / (c.file + ".trace"), 30);
    ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    // Counted from the finished trace, since the show can run on between the 30th retrace and the
    // signal.
    const auto retraces = host_tests::TraceLines(host_tests::ReadFile(folder_ / (c.file + ".trace")), "frame").size();
    ASSERT_GT(retraces, 20u);
    const Probe probe = ProbeRecording(folder_ / c.file, folder_);
    EXPECT_EQ(probe.codec, c.codec);
    EXPECT_EQ(probe.width, c.width);
    EXPECT_EQ(probe.height, c.height);
    EXPECT_NEAR(probe.frame_rate, c.rate, 0.001) << c.file << " " << probe.frame_rate_text;
    const double show_seconds = static_cast<double>(retraces) / kDisplayRate;
    // Comparing doubles for equality works here because both sides come from the same constant. At
    // the display's rate each retrace is one frame; at 60 fps, 30 retraces last 0.428 s and make
    // about 25.7 frames, hence the margin of one.
    if (c.rate == kDisplayRate) {
      EXPECT_EQ(probe.frames, static_cast<long>(retraces)) << c.file;
    } else {
      EXPECT_NEAR(static_cast<double>(probe.frames), show_seconds * c.rate, 1.0) << c.file;
    }
    EXPECT_TRUE(probe.has_audio) << c.file;
    // The picture may be off by one frame of the recording, 1/60 s for the copy, but the sound by
    // one retrace in each case.
    EXPECT_NEAR(probe.video_seconds, show_seconds, 1.0 / c.rate) << c.file;
    EXPECT_NEAR(probe.audio_seconds, show_seconds, 1.0 / kDisplayRate) << c.file;
  }
  // The exact rational rate survives in MP4.
  EXPECT_EQ(ProbeRecording(folder_ / "exact.mp4", folder_).frame_rate_text, "125875/1796");
}

// Esc ends the show at tick 300, well after the slice. The number of frames to expect isn't fixed:
// it is the count of retraces in the trace whose tick lies from 100 to 199, both ends included.
TEST_F(Recording, ASliceBetweenTwoTicksHoldsTheirRetraces) {
  const Finished run = host_tests::RunToEnd(
      host_tests::kProgram, {"--headless", "--port", "1", "--record", folder_ / "slice.mkv", "--frames-from", "100",
                             "--frames-to", "199", "--esc-at-tick", "300", "--trace", folder_ / "slice.trace"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::size_t taken = 0;
  for (const auto& frame : host_tests::TraceLines(host_tests::ReadFile(folder_ / "slice.trace"), "frame")) {
    if (frame.tick >= 100 && frame.tick <= 199) ++taken;
  }
  const Probe probe = ProbeRecording(folder_ / "slice.mkv", folder_);
  EXPECT_EQ(probe.frames, static_cast<long>(taken));
  EXPECT_NEAR(probe.audio_seconds, static_cast<double>(taken) / kDisplayRate, 1.0 / kDisplayRate);
}

TEST_F(Recording, MissingFfmpegIsOneClearLineAndNothingStarts) {
  // With PATH set to an empty folder the program finds no ffmpeg. It must fail before the port
  // prompt and leave no recording behind, not even an empty one.
  ScratchFolder empty_path;
  Child child(host_tests::kProgram, {"--headless", "--port", "1", "--record", folder_ / "a.mkv"},
              {.env = {"PATH=" + empty_path.path()}, .terminal = false, .folder = ""});
  const Finished run = child.Wait();
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("ffmpeg"), std::string::npos);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_TRUE(run.out.empty());
  EXPECT_TRUE(folder_.Names().empty());
}

TEST(Wav, TheSoundOfTheWholeRunIsWrittenWhole) {
  ScratchFolder folder;
  const Finished run = RunHeadlessFor({"--wav", folder / "a.wav"}, folder / "a.trace", 100);
  ASSERT_EQ(run.status, 0) << run.err;
  // The end text shows that a run stopped by the signal still leaves by the show's normal way out.
  EXPECT_TRUE(run.out.starts_with(assets::kPortPrompt)) << run.out;
  EXPECT_TRUE(run.out.ends_with(assets::kEndText)) << run.out;
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.trace", "a.wav"}));
  const std::string bytes = host_tests::ReadFile(folder / "a.wav");
  ASSERT_GT(bytes.size(), 44u + 44100u);
  std::uint32_t data = 0;
  // Reads the little-endian data size at bytes 40 to 43, highest byte first: 10 27 00 00 gives
  // 0x2710, which is 10000. It must equal what follows the 44-byte header.
  for (int i = 3; i >= 0; --i) data = (data << 8) | static_cast<std::uint8_t>(bytes[40 + static_cast<std::size_t>(i)]);
  EXPECT_EQ(data, bytes.size() - 44);
  EXPECT_EQ(data % 4, 0u);
}

// Frame 10's name is taken by a folder: the frames before it are written
// whole, none after it, and the one failure is told once.
TEST(Frames, AFrameThatCannotBeWrittenEndsTheRunAfterTheFramesBeforeIt) {
  ScratchFolder folder;
  std::filesystem::create_directories(folder / "frames/000010.png");
  const Finished run = host_tests::RunToEnd(
      host_tests::kProgram, {"--headless", "--port", "1", "--frames", folder / "frames", "--frames-to", "100"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "corvaxil: frames could not be written into '" + folder / "frames" + "': it is a folder\n");
  std::vector<std::string> expected;
  // Frame 10 is expected too, because the folder that holds its name appears in the listing. Names
  // have six digits: 9 gives 000009 and 10 gives 000010.
  for (int n = 0; n <= 10; ++n) expected.push_back((n < 10 ? "00000" : "0000") + std::to_string(n) + ".png");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "frames")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

TEST(Refusals, UnwritableOutputsStopTheProgramBeforeTheShowWithStatusTwo) {
  ScratchFolder folder;
  // Three cases name a folder that doesn't exist, one has a file type that is refused, and the
  // last asks for a WAV file without --headless.
  const std::vector<std::vector<std::string>> cases = {
      {"--headless", "--wav", folder / "missing/a.wav"},
      {"--headless", "--record", folder / "missing/a.mkv"},
      {"--headless", "--record", folder / "a.avi"},
      {"--headless", "--frames", folder / "missing"},
      {"--wav", folder / "a.wav"},
  };
  for (const auto& args : cases) {
    const Finished run = host_tests::RunToEnd(host_tests::kProgram, args);
    EXPECT_EQ(run.status, 2) << args[1];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << args[1];  // not even the port prompt
  }
  // Two of the cases name files in a folder that does exist, so this shows they were refused
  // before anything was created.
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
