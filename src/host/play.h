// Runs the show on a host from its start to its end.
#pragma once

#include "output/trace.h"
#include "pc/host_board.h"

namespace host {

// Attaches the board, runs the show and detaches it; every way out ends in
// ShutDown's Terminate, whose status is returned and ends the trace.
int Play(pc::HostBoard& board, output::Trace& trace);

}  // namespace host
