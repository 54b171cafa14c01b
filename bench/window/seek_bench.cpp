// A seek's latency: the show run from power-up on the virtual clock,
// silently, to the point sought, as the window host does on a seek, on one
// core. The figure to meet: any point of the show in under a second.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "host/board/play.h"
#include "host/headless/virtual_host.h"
#include "music/clock.h"
#include "output/trace.h"

namespace {

struct Reached {};

void SeekTo(benchmark::State& state, host::StartAt to) {
  // The show's terminal text goes nowhere.
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  for (auto _ : state) {
    host::Options options;
    options.headless = true;
    options.port_digit = '1';
    options.start_at = to;
    output::Trace trace;
    host::VirtualHost board(options, trace, {&music::MusicPosition, &music::QuitFlag});
    board.set_frame_sink([](const pc::Retrace&) { throw Reached{}; });
    try {
      host::Play(board, trace);
    } catch (const Reached&) {
    }
    pc::Attach(nullptr);
  }
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(null);
}

BENCHMARK_CAPTURE(SeekTo, 0m30s, host::StartAt{30'000, {}})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SeekTo, 1m30s, host::StartAt{90'000, {}})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SeekTo, RunGreetingsDissolve, host::StartAt{0, "RunGreetingsDissolve"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SeekTo, 2m20s, host::StartAt{140'000, {}})->Unit(benchmark::kMillisecond);

}  // namespace
