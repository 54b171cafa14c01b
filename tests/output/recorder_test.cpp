// The recorder's ffmpeg command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/recorder.h"

namespace {

TEST(RecordArguments, NativeRateExactAndSizeAndRateAsAsked) {
  output::VideoSettings video;
  auto has = [](const std::vector<std::string>& args, const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == a && args[i + 1] == b) return true;
    }
    return false;
  };
  const auto master = output::RecordArguments(video, "x.mkv");
  EXPECT_TRUE(has(master, "-framerate", "25175000/359200"));
  EXPECT_TRUE(has(master, "-vf", "scale=1280:960:flags=neighbor,setsar=1"));
  EXPECT_TRUE(has(master, "-c:v", "ffv1"));
  EXPECT_TRUE(has(master, "-c:a", "flac"));
  video.fps = 60;
  video.width = 640;
  video.height = 480;
  const auto copy = output::RecordArguments(video, "x.mp4");
  EXPECT_TRUE(has(copy, "-vf", "fps=60,scale=640:480:flags=neighbor,setsar=1"));
  EXPECT_TRUE(has(copy, "-c:v", "libx264"));
  EXPECT_EQ(copy.back(), "x.mp4");
}

}  // namespace
