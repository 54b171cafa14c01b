// The host's file outputs and its pure helpers: options, all-or-nothing
// files, WAV, the window's picture layout, enlargement, and the frame range
// of the captures on a scripted show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <set>

#include "gfx/planes.h"
#include "host/captures.h"
#include "host/options.h"
#include "host/picture_layout.h"
#include "host/sdl_window.h"
#include "music/clock.h"
#include "output/output_file.h"
#include "output/png_writer.h"
#include "output/recorder.h"
#include "output/wav_writer.h"
#include "support/process.h"
#include "support/show_harness.h"

namespace {

using host_tests::ScratchFolder;

// Checks what the host writes and the helpers that shape it: option parsing, files that appear
// only once committed, WAV headers, picture layout, enlargement, the recorder's argument list and
// the captured frame range. File tests work in a ScratchFolder and judge by the names and bytes
// found there. Parse adds the program name that ParseOptions expects in front. The Captures tests
// go further and run a title phase on a ShowHarness, with frames passed from its board to the
// captures.
std::variant<host::Options, host::OptionError> Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "corvaxil");
  return host::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, CaptureOptionsAndTheirDefaults) {
  const auto parsed = Parse({"--headless", "--record", "a.mp4", "--wav", "a.wav", "--frames", "d", "--frames-from",
                             "10", "--frames-to", "20"});
  ASSERT_TRUE(std::holds_alternative<host::Options>(parsed));
  const auto& o = std::get<host::Options>(parsed);
  EXPECT_EQ(o.capture_size.width, 1280);
  EXPECT_EQ(o.capture_size.height, 960);
  // A rate of 0 stands for none given, which is why the command line may not ask for 0 itself.
  EXPECT_EQ(o.capture_fps, 0);
  EXPECT_EQ(*o.frames_from, 10u);
  EXPECT_EQ(*o.frames_to, 20u);
  const auto sized = Parse({"--headless", "--record", "a.mkv", "--capture-size", "640x480", "--capture-fps", "60"});
  ASSERT_TRUE(std::holds_alternative<host::Options>(sized));
  EXPECT_EQ(std::get<host::Options>(sized).capture_size.width, 640);
  EXPECT_EQ(std::get<host::Options>(sized).capture_fps, 60);
  EXPECT_TRUE(std::holds_alternative<host::Options>(Parse({"--stats", "--scale", "2", "--fullscreen"})));
}

TEST(Options, CombinationsThatCannotWorkAreRefused) {
  // Some of these fail on a value, such as a size without a height, others only on the
  // combination, such as a rate with nothing to record.
  const std::vector<std::vector<const char*>> bad = {
      {"--record", "a.mkv"},                                     // captures are headless
      {"--wav", "a.wav"},
      {"--headless", "--record", "a.avi"},                       // no such container
      {"--headless", "--record", "a.mkv", "--capture-size", "641x480"},
      {"--headless", "--record", "a.mkv", "--capture-size", "640"},
      {"--headless", "--record", "a.mkv", "--capture-fps", "0"},
      {"--headless", "--capture-fps", "60"},                     // nothing to record
      {"--headless", "--frames-from", "3"},                      // nothing to take frames for
      {"--headless", "--frames", "d", "--frames-from", "9", "--frames-to", "8"},
      {"--headless", "--stats"},
      {"--headless", "--wav"},
  };
  for (const auto& args : bad) {
    EXPECT_TRUE(std::holds_alternative<host::OptionError>(Parse(args))) << args.back();
  }
}

TEST(OutputFile, NothingIsLeftWithoutCommitAndTheExtensionCanBeKept) {
  ScratchFolder folder;
  {
    // The inner scope matters: the file is destroyed at its end without a Commit, and that must
    // remove the temporary file along with its half-written content.
    output::OutputFile dropped(folder / "dropped.mkv", true);
    ASSERT_TRUE(dropped.ok());
    // With the second argument true, the temporary name differs from the final one but still ends
    // in the same extension.
    EXPECT_EQ(dropped.temporary_path().substr(dropped.temporary_path().size() - 4), ".mkv");
    EXPECT_NE(dropped.temporary_path(), folder / "dropped.mkv");
    ASSERT_TRUE(dropped.Write("half", 4));
  }
  EXPECT_TRUE(folder.Names().empty());
  output::OutputFile kept(folder / "kept.txt");
  ASSERT_TRUE(kept.Write("whole", 5));
  ASSERT_TRUE(kept.Commit());
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.txt"});
  EXPECT_EQ(host_tests::ReadFile(folder / "kept.txt"), "whole");
  EXPECT_FALSE(output::OutputFile(folder / "no-such-folder/x.txt").ok());
}

// Reads four bytes, lowest first, by starting at the highest and shifting. The cast to an unsigned
// byte keeps a char of 0x80 or more from spreading its sign over the upper bits. The four bytes
// must exist, so callers check the size first.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

TEST(WavWriter, HeaderDescribesSixteenBitStereoAndTheSizesAreFilledIn) {
  ScratchFolder folder;
  output::WavWriter wav(folder / "a.wav");
  ASSERT_TRUE(wav.ok());
  // Six samples are 12 bytes; appended twice they make the 24 bytes of data expected below, after
  // a header of 44.
  const std::vector<std::int16_t> samples = {1, -1, 0x1234, -0x1234, 32767, -32768};
  wav.Append(samples);
  wav.Append(samples);
  ASSERT_TRUE(wav.Finish());
  EXPECT_EQ(folder.Names().size(), 1u);  // the temporary file: in place only once committed
  EXPECT_NE(folder.Names().front(), "a.wav");
  ASSERT_TRUE(wav.Commit());
  const std::string bytes = host_tests::ReadFile(folder / "a.wav");
  ASSERT_EQ(bytes.size(), 44u + 24u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // The RIFF size leaves out its own field and the tag before it: 68 - 8 = 60.
  EXPECT_EQ(Le32(bytes, 4), 36u + 24u);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  // Two 16-bit fields are read at once: the format is in the low half, the channel count in the
  // high half.
  EXPECT_EQ(Le32(bytes, 20) & 0xFFFF, 1u);       // PCM
  EXPECT_EQ(Le32(bytes, 20) >> 16, 2u);          // stereo
  EXPECT_EQ(Le32(bytes, 24), 44100u);
  EXPECT_EQ(Le32(bytes, 28), 44100u * 4);
  EXPECT_EQ(Le32(bytes, 32), 4u | (16u << 16));  // block align, bits
  EXPECT_EQ(bytes.substr(36, 4), "data");
  EXPECT_EQ(Le32(bytes, 40), 24u);
  // Byte 48 is 44 + 2 * 2, the low byte of the third sample, 0x1234.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[48]), 0x34);  // little-endian samples
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[49]), 0x12);
  EXPECT_FALSE(output::WavWriter(folder / "missing/a.wav").ok());
}

TEST(PictureLayout, FourThreeLetterboxWithWholeFactorPrescale) {
  struct Case {
    int window_width, window_height;
    host::Rect picture;
    int prescale_width, prescale_height;
  };
  // The picture is the largest 4:3 area, centred: 1080 * 4 / 3 = 1440 wide leaves 480 columns, 240
  // on each side. The prescale takes whole multiples of 320 and 200 that fit, each direction by
  // itself: 1440 / 320 gives 4, so 1280, and 1080 / 200 gives 5, so 1000. The factor never falls
  // below 1, as the 300 by 225 window shows.
  const Case cases[] = {
      {960, 720, {0, 0, 960, 720}, 960, 600},        // --scale 3
      {1920, 1080, {240, 0, 1440, 1080}, 1280, 1000},  // wide screen: bars left and right
      {800, 1000, {0, 200, 800, 600}, 640, 600},     // tall window: bars above and below
      {300, 225, {0, 0, 300, 225}, 320, 200},        // smaller than the screen: no enlargement
  };
  for (const Case& c : cases) {
    const host::PictureLayout layout = host::LayOutPicture(c.window_width, c.window_height);
    EXPECT_EQ(layout.picture.x, c.picture.x) << c.window_width;
    EXPECT_EQ(layout.picture.y, c.picture.y) << c.window_width;
    EXPECT_EQ(layout.picture.width, c.picture.width) << c.window_width;
    EXPECT_EQ(layout.picture.height, c.picture.height) << c.window_width;
    EXPECT_EQ(layout.prescale_width, c.prescale_width) << c.window_width;
    EXPECT_EQ(layout.prescale_height, c.prescale_height) << c.window_width;
  }
}

TEST(Screenshot, EverySourcePixelBecomesAnExactFiveBySixBlock) {
  std::vector<std::uint8_t> rgb(pc::kFrameBytes * 3);
  // The row number, i / 960, is added so that rows differ. With i * 7 alone, rows four apart would
  // be equal, since 4 * 960 * 7 is a multiple of 256, and a wrong row could pass.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 960);
  const auto big = output::ScaleNearest(rgb, 320, 200, host::kScreenshotWidth, host::kScreenshotHeight);
  // The coordinates sit on the block edges: 5 is the last line of the first block, 6 the first of
  // the second, and 1199 belongs to source row 199.
  for (int y : {0, 5, 6, 1199}) {
    for (int x : {0, 4, 5, 1599}) {
      const std::size_t from = static_cast<std::size_t>((y / 6) * 320 + x / 5) * 3;
      const std::size_t to = static_cast<std::size_t>(y * 1600 + x) * 3;
      EXPECT_EQ(std::memcmp(&rgb[from], &big[to], 3), 0) << x << "," << y;
    }
  }
  EXPECT_EQ(host::ScreenshotName(1766406305123).size(), std::string("corvaxil-20261222-122505-123.png").size());
  EXPECT_EQ(host::ScreenshotName(1766406305123).substr(0, 9), "corvaxil-");
  // The milliseconds start at 25, after the 9 letters of the prefix, 8 date digits, a dash, 6 time
  // digits and a dash. They are padded to three digits, so 7 becomes 007.
  EXPECT_EQ(host::ScreenshotName(1766406305007).substr(25), "007.png");
}

TEST(RecordArguments, NativeRateExactAndSizeAndRateAsAsked) {
  output::VideoSettings video{.path = "x.mkv"};
  // Looks for a flag with its value directly after it, as a value found elsewhere in the list
  // would prove nothing. Writing the bound as i + 1 also copes with an empty list.
  auto has = [](const std::vector<std::string>& args, const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == a && args[i + 1] == b) return true;
    }
    return false;
  };
  const auto master = output::RecordArguments(video, "file:x.part.mkv");
  // The native rate, about 70.086 a second, is passed as a fraction, so no rounding can build up
  // against the sound.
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
  // Asking for a rate puts an fps filter in front of the scaling; without one the filter is
  // absent, as in the first case.
  EXPECT_TRUE(has(copy, "-vf", "fps=60,scale=640:480:flags=neighbor,setsar=1"));
  EXPECT_TRUE(has(copy, "-c:v", "libx264"));
  // The container follows the extension in video.path, not the target. It has to be named because
  // a target such as pipe:5 has no extension to tell it.
  EXPECT_TRUE(has(copy, "-f", "mp4"));
  EXPECT_EQ(copy.back(), "pipe:5");
}

// The title phase on a scripted tick, with frames taken between two ticks.
TEST(Captures, FramesAreTakenBetweenTheTicksAskedAndNamedByRetrace) {
  ScratchFolder folder;
  host::Options options;
  options.headless = true;
  options.frames_dir = folder.path();
  options.frames_from = 10;
  options.frames_to = 20;
  testing_support::ShowHarness harness;
  host::Captures captures(options);
  // The constructor already decides on a refusal, so it is known before any of the show has run.
  ASSERT_FALSE(captures.refusal());
  harness.board().on_frame = [&](const pc::Retrace& r) { captures.OnFrame(r); };
  gfx::SetVideoMode(0x13);
  // The position set at tick 30 is the one TitlePhase is told to run to. It comes well after tick
  // 20, so the phase goes on past the end of the frame range.
  harness.InstallTick([](std::uint64_t tick) {
    if (tick == 30) music::MusicPosition = 0x0634;
  });
  app::TitlePhase("", 0, 0, 0x0634, false);
  ASSERT_TRUE(captures.Finish());
  const auto names = folder.Names();
  // Eleven ticks of 20 ms hold 15 or 16 retraces of 14.27 ms.
  ASSERT_GE(names.size(), 15u);
  // Ticks 10 to 20 both count, which makes eleven: 220 / 14.27 is about 15.4 retraces.
  ASSERT_LE(names.size(), 16u);
  const int first = std::stoi(names.front());
  EXPECT_GE(first, 12);  // tick 10 falls 200 ms after the clock starts
  EXPECT_LE(first, 15);
  // The names must follow one another without a gap, so a frame lost or taken twice inside the
  // range shows up here.
  for (std::size_t i = 0; i < names.size(); ++i) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%06zu.png", static_cast<std::size_t>(first) + i);
    EXPECT_EQ(names[i], expected);
  }
}

TEST(Captures, UnwritableOutputsAreRefusedBeforeTheShow) {
  ScratchFolder folder;
  struct Case {
    std::string frames, wav, record;
  };
  // Each case points one kind of output into a folder that does not exist, so each of the three
  // checks is seen to refuse by itself.
  const Case cases[] = {
      {folder / "missing", "", ""},
      {"", folder / "missing/a.wav", ""},
      {"", "", folder / "missing/a.mkv"},
  };
  for (const Case& c : cases) {
    host::Options options;
    options.headless = true;
    options.frames_dir = c.frames;
    options.wav_path = c.wav;
    options.record_path = c.record;
    const host::Captures captures(options);
    ASSERT_TRUE(captures.refusal()) << c.frames << c.wav << c.record;
    EXPECT_EQ(captures.refusal()->status, 2);
  }
  // A refusal leaves nothing behind, neither a temporary file nor the folder that was missing.
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace
