// A whole headless show: the credits morph, the morph object and the
// greetings dissolve start and end on the ticks that their positions give.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Event {
  std::uint64_t tick;
  std::string kind, value;
};

std::vector<Event> ReadTrace(const std::string& path) {
  std::vector<Event> events;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Event e;
    fields >> e.tick >> e.kind >> e.value;
    if (e.kind != "frame") events.push_back(e);
  }
  return events;
}

// Index of the n-th entry into routine, or events.size().
std::size_t FindEnter(const std::vector<Event>& events, const std::string& routine, int n = 1) {
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind == "enter" && events[i].value == routine && --n == 0) return i;
  }
  return events.size();
}

class ShowTrace : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string module = std::string(CORVAXIL_SOURCE_DIR) + "/data/music.s3m";
    if (std::filesystem::file_size(module) < 1024) GTEST_SKIP() << "the song is still a placeholder";
    const std::string trace = std::string(CORVAXIL_BINARY_DIR) + "/morph_show_trace.txt";
    const std::string command = std::string(CORVAXIL_BINARY_DIR) + "/src/corvaxil --headless --port 1 --trace " +
                                trace + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    events_ = ReadTrace(trace);
  }

  // The routine entered at index must give way to the next scene (or the
  // end) within slack ticks of the position first reaching end_position.
  void ExpectEndsAt(std::size_t index, std::uint16_t end_position, std::uint64_t slack) {
    ASSERT_LT(index, events_.size());
    std::uint64_t reached = 0;
    bool found = false;
    for (std::size_t i = index + 1; i < events_.size(); ++i) {
      const Event& e = events_[i];
      if (!found && e.kind == "pos" && std::stoul(e.value, nullptr, 16) >= end_position) {
        reached = e.tick;
        found = true;
      }
      if (e.kind == "enter" || e.kind == "end") {
        ASSERT_TRUE(found) << events_[index].value << " ended at tick " << e.tick << " before its position";
        EXPECT_GE(e.tick, reached) << events_[index].value;
        EXPECT_LE(e.tick, reached + slack) << events_[index].value;
        return;
      }
    }
    ADD_FAILURE() << events_[index].value << " never ended";
  }

  std::vector<Event> events_;
};

TEST_F(ShowTrace, ScenesStartAndEndOnTheirPositions) {
  const std::size_t credits = FindEnter(events_, "RunCreditsMorph");
  const std::size_t object = FindEnter(events_, "RunMorphObject");
  const std::size_t grey = FindEnter(events_, "GreyPhase");
  const std::size_t greetings = FindEnter(events_, "RunGreetingsDissolve");
  ASSERT_TRUE(credits < object && object < grey && grey < greetings && greetings < events_.size());
  ExpectEndsAt(credits, 0x0C40, 1);    // the morph object follows at once
  ExpectEndsAt(object, 0x123F, 3);     // its frames come every second tick
  ExpectEndsAt(grey, 0x1C3F, 1);       // the greetings follow the grey phase
  ExpectEndsAt(greetings, 0x243F, 1);  // and end the show
  EXPECT_EQ(events_.back().kind, "end");
  EXPECT_EQ(events_.back().value, "0");
}

}  // namespace
