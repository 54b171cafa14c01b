// The command line's capture options and the combinations refused.
#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "host/board/options.h"

namespace {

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

}  // namespace
