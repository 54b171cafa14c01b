// Runs the show on a host from its start to its end.
#pragma once

#include <cstdint>

#include "output/trace.h"
#include "pc/host_board.h"

namespace host {

// How the show ended: its status and the tick it ended on.
struct Ending {
  int status = 0;
  std::uint64_t tick = 0;
};

// Attaches the board, runs the show and detaches it; every way out ends in
// ShutDown's Terminate, whose status is returned.
Ending PlayShow(pc::HostBoard& board);

// PlayShow with the trace ended on the show's status, for a host that has
// nothing to finish after the show.
int Play(pc::HostBoard& board, output::Trace& trace);

}  // namespace host
