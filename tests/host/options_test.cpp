// The command line: the capture options, the combinations refused, and
// every option's range on both sides of each of its limits.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "host/board/options.h"

namespace {

// Takes the list by value, so putting the program name in front leaves the caller's rows as they
// were. Unlike main's argv, the array has no null pointer after its last entry: the count alone
// marks the end.
std::variant<host::Options, host::OptionError> Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "corvaxil");
  return host::ParseOptions(static_cast<int>(args.size()), args.data());
}

TEST(Options, CaptureOptionsAndTheirDefaults) {
  // No size or rate is given here, so the checks below see the defaults, while all three captures
  // are accepted together.
  const auto parsed = Parse({"--headless", "--record", "a.mp4", "--wav", "a.wav", "--frames", "d", "--frames-from",
                             "10", "--frames-to", "20"});
  // std::get throws on the wrong alternative, so a refused line has to stop the test here.
  ASSERT_TRUE(std::holds_alternative<host::Options>(parsed));
  const auto& o = std::get<host::Options>(parsed);
  EXPECT_EQ(o.capture_size.width, 1280);
  EXPECT_EQ(o.capture_size.height, 960);
  // 0 means that no rate was asked for; it cannot be mistaken for a given one, since --capture-fps
  // 0 is refused.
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
  // Only the refusal is checked, not its reason, so each row must break a single rule: a second
  // mistake would hide the loss of the check it is there for.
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
    // The last argument differs from row to row, so it is enough to name the one that failed.
    EXPECT_TRUE(std::holds_alternative<host::OptionError>(Parse(args))) << args.back();
  }
}

// Each limit with the last value it takes and the first it refuses; the
// options that only work with others come with them.
TEST(Options, EveryRangeTakesItsEdgesAndRefusesWhatLiesJustOutside) {
  const std::vector<const char*> record = {"--headless", "--record", "a.mkv"};
  struct Edge {
    std::vector<const char*> args;
    bool taken;
  };
  // Refused values stay valid in every other respect: 14 and 7682 are even, so only the size
  // limits can refuse them, and 17 lies within the limits, so only its oddness can.
  // 18446744073709551615 is the largest 64-bit unsigned value; one more would wrap to 0 if
  // overflow went unnoticed. 15:00 is the same 900 seconds as the plain form's limit.
  const Edge edges[] = {
      {{"--port", "0"}, true},
      {{"--port", "/"}, false},  // the byte below '0'
      {{"--port", "6"}, true},
      {{"--port", "7"}, false},
      {{"--port", "10"}, false},
      {{"--scale", "1"}, true},
      {{"--scale", "0"}, false},
      {{"--scale", "10"}, true},
      {{"--scale", "11"}, false},
      {{"--esc-at-tick", "1"}, true},
      {{"--esc-at-tick", "0"}, false},  // the clock's first tick is 1
      {{"--esc-at-tick", "18446744073709551615"}, true},
      {{"--esc-at-tick", "18446744073709551616"}, false},
      {{"--headless", "--frames", "d", "--frames-from", "0"}, true},
      {{"--headless", "--frames", "d", "--frames-from", "-1"}, false},
      {{"--headless", "--frames", "d", "--frames-to", "18446744073709551615"}, true},
      {{"--headless", "--frames", "d", "--frames-to", "18446744073709551616"}, false},
      {{"--headless", "--frames", "d", "--frames-from", "9", "--frames-to", "9"}, true},
      {{"--headless", "--frames", "d", "--frames-from", "9", "--frames-to", "8"}, false},
      {{"--start-at", "0"}, true},
      {{"--start-at", "-0"}, false},
      {{"--start-at", "900"}, true},
      {{"--start-at", "900.001"}, false},
      {{"--start-at", "15:00"}, true},
      {{"--start-at", "15:00.001"}, false},
      {{"--start-at", "0:59.999"}, true},
      {{"--start-at", "0:60"}, false},
      {{"--start-at", "1.999"}, true},
      {{"--start-at", "1.9999"}, false},
      {{"--capture-fps", "1"}, true},
      {{"--capture-fps", "0"}, false},
      {{"--capture-fps", "240"}, true},
      {{"--capture-fps", "241"}, false},
      {{"--capture-size", "16x16"}, true},
      {{"--capture-size", "14x16"}, false},
      {{"--capture-size", "16x14"}, false},
      {{"--capture-size", "7680x7680"}, true},
      {{"--capture-size", "7682x16"}, false},
      {{"--capture-size", "16x7682"}, false},
      {{"--capture-size", "17x16"}, false},  // odd
  };
  for (const Edge& edge : edges) {
    std::vector<const char*> args = edge.args;
    // Only the first argument is looked at, so a capture option must lead its row. "--capture-fps
    // 240" is parsed as "--headless --record a.mkv --capture-fps 240"; without that prefix the 241
    // row would be refused for having nothing to record, whatever its value.
    if (std::string_view(args[0]).starts_with("--capture-")) args.insert(args.begin(), record.begin(), record.end());
    std::string shown;
    // Built from the row itself, so a failure shows the arguments without the added recording
    // options.
    for (const char* arg : edge.args) shown += std::string(" ") + arg;
    EXPECT_EQ(std::holds_alternative<host::Options>(Parse(args)), edge.taken) << shown;
  }
}

}  // namespace
