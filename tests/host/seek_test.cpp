// Seeking on the virtual host: after a seek, backwards or forwards, to a
// tick or to the start of a scene, the trace goes on exactly as the
// unbroken show's does from that point; a hundred seeks in a row end where
// the last one said.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "host/board/play.h"
#include "host/headless/virtual_host.h"
#include "music/clock.h"
#include "output/trace.h"
#include "support/scratch.h"
#include "support/trace_text.h"

namespace {

using host::StartPoint;
using Kind = StartPoint::Kind;

// A whole show in this process; at each retrace the script may ask for a seek.
std::string RunShow(const std::function<void(host::VirtualHost&, const pc::Retrace&)>& script) {
  host_tests::TraceText text;
  {
    host::Options options;
    options.headless = true;
    options.port_digit = '1';
    host::VirtualHost board(options, text.trace, {&music::MusicPosition, &music::QuitFlag});
    if (script) board.set_frame_sink([&](const pc::Retrace& r) { script(board, r); });
    host_tests::QuietStandardOutput quiet;
    host::Play(board, text.trace);
  }
  return text.text();
}

std::uint64_t TickOf(const std::string& line) { return std::stoull(line.substr(0, line.find('\t'))); }

// The unbroken trace from a point on: from the first line at or after a
// tick, or from the n-th enter line.
std::string From(const std::string& trace, const StartPoint& at) {
  std::size_t pos = 0;
  std::uint64_t entries = 0;
  while (pos < trace.size()) {
    const std::string line = trace.substr(pos, trace.find('\n', pos) - pos);
    if (at.kind == Kind::kTick && TickOf(line) >= at.value) break;
    if (at.kind == Kind::kEntry && line.find("\tenter\t") != std::string::npos && ++entries == at.value) break;
    pos = trace.find('\n', pos) + 1;
  }
  return trace.substr(pos);
}

const std::string& Unbroken() {
  static const std::string trace = RunShow(nullptr);
  return trace;
}

TEST(Seek, TheTraceGoesOnAsTheUnbrokenShowsFromThePointSought) {
  struct Case {
    const char* what;
    std::uint64_t at_retrace;  // when the seek is asked for
    StartPoint to;
  };
  const Case cases[] = {
      {"back to a tick", 3000, {Kind::kTick, 1200, {}}},
      {"forward to a tick", 500, {Kind::kTick, 6000, {}}},
      {"back to the fifth start of a scene", 6000, {Kind::kEntry, 5, {}}},
      {"forward to the last start of a scene", 100, {Kind::kEntry, 12, {}}},
      {"back to the show's start", 2000, {Kind::kTick, 0, {}}},
  };
  for (const Case& c : cases) {
    bool asked = false;
    const std::string trace = RunShow([&](host::VirtualHost& board, const pc::Retrace& r) {
      if (!asked && r.index == c.at_retrace) {
        asked = true;
        board.Seek(c.to);
      }
    });
    const std::string after = From(Unbroken(), c.to);
    ASSERT_GE(trace.size(), after.size()) << c.what;
    EXPECT_TRUE(trace.ends_with(after)) << c.what;
    // Before the seek, the trace is the unbroken one too.
    EXPECT_TRUE(Unbroken().starts_with(trace.substr(0, trace.size() - after.size()))) << c.what;
    EXPECT_TRUE(after.ends_with("\tend\t0\n")) << c.what;
  }
}

TEST(Seek, AHundredSeeksBackAndForthEndWhereTheLastOneSaid) {
  int seeks = 0;
  std::uint64_t last_target = 0;
  std::uint64_t reached_at = 0;  // the retrace at which the last target was reached
  const std::string trace = RunShow([&](host::VirtualHost& board, const pc::Retrace& r) {
    if (board.before_start() || seeks == 100) return;
    if (reached_at == 0) reached_at = r.index;
    if (r.index < reached_at + 3) return;
    // Back and forth between ticks 300 and 700, a little later each time.
    ++seeks;
    last_target = (seeks % 2 == 0 ? 300 : 700) + static_cast<std::uint64_t>(seeks);
    board.Seek({Kind::kTick, last_target, {}});
    reached_at = 0;
  });
  EXPECT_EQ(seeks, 100);
  EXPECT_TRUE(trace.ends_with(From(Unbroken(), {Kind::kTick, last_target, {}})));
}

}  // namespace
