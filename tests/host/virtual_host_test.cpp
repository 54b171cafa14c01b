// The headless host's own pacing: it gives up on a show that never ends.
#include <gtest/gtest.h>

#include "host/board/options.h"
#include "host/headless/virtual_host.h"
#include "output/trace.h"
#include "pc/board.h"

namespace {

// A 50 Hz tick that only acknowledges itself.
void Acknowledge() { pc::Out8(pc::port::kPicCommand, 0x20); }

TEST(HeadlessHost, AShowStillRunningAfterFifteenMinutesEndsWithStatusOne) {
  host::Options options;
  options.headless = true;
  output::Trace trace;
  host::VirtualHost board(options, trace, {});
  pc::Attach(&board);
  pc::SetVector(pc::kTimerVector, Acknowledge);
  pc::Out8(pc::port::kPitControl, 0x34);
  pc::Out8(pc::port::kPitChannel0, 0x37);
  pc::Out8(pc::port::kPitChannel0, 0x5D);
  int status = -1;
  try {
    for (;;) pc::Halt();
  } catch (const pc::Terminated& end) {
    status = end.status;
  }
  pc::Attach(nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_GE(board.machine().ticks(), 15u * 60 * 50);
  EXPECT_LE(board.machine().ticks(), 15u * 60 * 50 + 2);
}

}  // namespace
