// Runs the show on a host from its start to its end.
#pragma once

#include "host/host_board.h"
#include "output/trace.h"

namespace host {

// Attaches the board, runs the show and detaches it; every way out ends in
// ShutDown's Terminate, whose status is returned and ends the trace.
int Play(HostBoard& board, output::Trace& trace);

}  // namespace host
