/*
 * Runs the show on a board and turns the exception that ends it into an exit status and a final
 * tick.
 */
#include "host/play.h"

#include "app/show.h"
#include "host/stop.h"
#include "pc/board.h"

namespace host {

Ending PlayShow(pc::HostBoard& board) {
  pc::Attach(&board);
  app::ResetShowState();
  Ending ending;
  try {
    try {
      app::RunShow();
    } catch (const StopRequested&) {
      // The Terminated that ShutDown raises leaves this handler for the outer try, hence the
      // nesting.
      app::ShutDown();
    }
  } catch (const pc::Terminated& end) {
    ending.status = end.status;
  }
  ending.tick = board.machine().ticks();
  pc::Attach(nullptr);
  return ending;
}

int Play(pc::HostBoard& board, output::Trace& trace) {
  const Ending ending = PlayShow(board);
  trace.End(ending.tick, ending.status);
  return ending.status;
}

}  // namespace host
