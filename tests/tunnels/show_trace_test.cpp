// The tunnel scenes in a whole headless show: each starts and ends on the
// tick its music position gives, read from the program's own trace.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A frame waits up to two ticks for its frame period and up to two
// retraces; the end test comes after both.
constexpr std::uint64_t kFrameSlack = 5;

struct Enter {
  std::uint64_t tick;
  std::string routine;
};
struct Position {
  std::uint64_t tick;
  std::uint16_t value;
};
struct ShowTrace {
  std::vector<Enter> enters;
  std::vector<Position> positions;

  // The first tick after the song has started whose position passes test.
  std::optional<std::uint64_t> FirstTick(const std::function<bool(std::uint16_t)>& test) const {
    bool started = false;
    for (const Position& p : positions) {
      started = started || p.value == 0x0000;
      if (started && test(p.value)) return p.tick;
    }
    return std::nullopt;
  }
  std::optional<std::uint64_t> Reached(std::uint16_t threshold) const {
    return FirstTick([threshold](std::uint16_t v) { return v >= threshold; });
  }
};

ShowTrace ReadTrace(const fs::path& path) {
  ShowTrace trace;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::uint64_t tick = 0;
    std::string kind, value;
    fields >> tick >> kind >> value;
    if (kind == "enter") trace.enters.push_back({tick, value});
    if (kind == "pos") trace.positions.push_back({tick, static_cast<std::uint16_t>(std::stoul(value, nullptr, 16))});
  }
  return trace;
}

class WholeShow : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path song = fs::path(CORVAXIL_SOURCE_DIR) / "data" / "music.s3m";
    if (fs::file_size(song) < 1024) GTEST_SKIP() << "the song is still a placeholder";
    const fs::path trace_path = fs::temp_directory_path() / ("tunnels_show_trace_" + std::to_string(getpid()) + ".txt");
    const std::string command = std::string(CORVAXIL_BINARY_DIR) + "/src/corvaxil --headless --port 1 --trace " +
                                trace_path.string() + " </dev/null >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    trace_ = ReadTrace(trace_path);
    fs::remove(trace_path);
  }

  // Index of the n-th (from 0) entry of routine.
  std::size_t EnterIndex(const std::string& routine, int n = 0) const {
    int seen = 0;
    for (std::size_t i = 0; i < trace_.enters.size(); ++i) {
      if (trace_.enters[i].routine == routine && seen++ == n) return i;
    }
    ADD_FAILURE() << routine << " #" << n << " never entered";
    return trace_.enters.size();
  }

  // The scene at index ends (and the next routine starts) within a frame of tick.
  void ExpectEndsAt(std::size_t index, std::optional<std::uint64_t> tick) const {
    ASSERT_TRUE(tick.has_value());
    ASSERT_LT(index + 1, trace_.enters.size());
    const Enter& next = trace_.enters[index + 1];
    EXPECT_GE(next.tick, *tick) << trace_.enters[index].routine << " then " << next.routine;
    EXPECT_LE(next.tick, *tick + kFrameSlack) << trace_.enters[index].routine << " then " << next.routine;
  }

  ShowTrace trace_;
};

TEST_F(WholeShow, TunnelScenesStartAndEndOnTheirPositions) {
  const std::size_t opening = EnterIndex("RunOpeningTunnel");
  ASSERT_LT(opening, trace_.enters.size());
  EXPECT_LE(trace_.enters[opening].tick, 6u) << "starts before the first row";
  ExpectEndsAt(opening, trace_.FirstTick([](std::uint16_t v) { return v >= 0x003F; }));
  EXPECT_EQ(trace_.enters[opening + 1].routine, "RunEmbossLight");

  ExpectEndsAt(EnterIndex("RunEmbossLight"), trace_.Reached(0x0630));

  const std::size_t run1 = EnterIndex("RunLightTunnel", 0);
  ASSERT_LT(run1, trace_.enters.size());
  const auto title3_end = trace_.Reached(0x063C);
  ASSERT_TRUE(title3_end.has_value());
  EXPECT_LE(trace_.enters[run1].tick, *title3_end + 1);
  ExpectEndsAt(run1, trace_.Reached(0x0A3F));
  ExpectEndsAt(EnterIndex("RunLightTunnel", 1), trace_.Reached(0x163F));
  ExpectEndsAt(EnterIndex("RunLightTunnel", 2), trace_.Reached(0x1A3F));
}

}  // namespace
