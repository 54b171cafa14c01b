/*
 * Runs the show in a loop: each round resets the show's state and runs it, a stop request is
 * turned into the show's own shutdown, and a restart goes round again.
 */
#include "host/board/play.h"

#include "app/show.h"
#include "host/board/program_board.h"
#include "host/board/stop.h"
#include "pc/board.h"

namespace host {

Ending PlayShow(pc::HostBoard& board) {
  pc::Attach(&board);
  Ending ending;
  for (bool again = true; again;) {
    again = false;
    app::ResetShowState();
    try {
      // The inner try lets a Terminated thrown out of ShutDown reach the outer handlers.
      try {
        app::RunShow();
      } catch (const StopRequested&) {
        app::ShutDown();
      }
    } catch (const pc::Terminated& end) {
      ending.status = end.status;
    } catch (const RestartRequested&) {
      again = true;  // the board is at power-up, its start point set
    }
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
