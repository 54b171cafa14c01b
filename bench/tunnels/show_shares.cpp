// Where the headless show's time goes: the whole show in-process on the
// virtual clock, as `corvaxil --headless --port 1` runs it with nothing
// written, timed from each start of a scene or phase to the next. Prints
// each entry's least time over five runs and its share of the run, in the
// show's order, then the whole run; bench/run_figures sets two builds'
// shares side by side.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "host/board/play.h"
#include "host/headless/virtual_host.h"
#include "music/clock.h"
#include "output/trace.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Mark {
  std::string name;
  Clock::time_point at;
};

// The headless host, noting the time at each start of a scene or phase.
class TimedHost : public host::VirtualHost {
 public:
  using VirtualHost::VirtualHost;
  void Checkpoint(std::string_view name) override {
    marks.push_back({std::string(name), Clock::now()});
    VirtualHost::Checkpoint(name);
  }
  std::vector<Mark> marks;
};

// One run's entries: the set-up before the first scene, then each scene or
// phase up to the next one's start or the show's end.
std::vector<Mark> TimeOneRun() {
  host::Options options;
  options.headless = true;
  options.port_digit = '1';
  output::Trace trace;
  TimedHost board(options, trace, {&music::MusicPosition, &music::QuitFlag});
  board.marks.push_back({"(set-up)", Clock::now()});
  host::Play(board, trace);
  board.marks.push_back({"(end)", Clock::now()});
  return board.marks;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  constexpr int kRuns = 5;
  // The show's terminal text goes nowhere.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  std::vector<std::string> names;
  std::vector<double> best;
  for (int run = 0; run < kRuns; ++run) {
    const std::vector<Mark> marks = TimeOneRun();
    if (names.empty()) {
      for (std::size_t k = 0; k + 1 < marks.size(); ++k) names.push_back(marks[k].name);
      best.assign(names.size(), 1e9);
    }
    for (std::size_t k = 0; k < names.size(); ++k) best[k] = std::min(best[k], Seconds(marks[k + 1].at - marks[k].at));
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);

  double total = 0;
  for (double seconds : best) total += seconds;
  for (std::size_t k = 0; k < names.size(); ++k) {
    std::printf("%2zu %-22s %8.4f s %6.1f %%\n", k, names[k].c_str(), best[k], 100 * best[k] / total);
  }
  std::printf("   %-22s %8.4f s\n", "the whole run", total);
  return 0;
}
