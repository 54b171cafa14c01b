#include "host/play.h"

#include "app/show.h"
#include "host/program_board.h"
#include "host/stop.h"
#include "pc/board.h"

namespace host {

int Play(pc::HostBoard& board, output::Trace& trace) {
  pc::Attach(&board);
  int status = 0;
  for (bool again = true; again;) {
    again = false;
    app::ResetShowState();
    try {
      try {
        app::RunShow();
      } catch (const StopRequested&) {
        app::ShutDown();
      }
    } catch (const pc::Terminated& end) {
      status = end.status;
    } catch (const RestartRequested&) {
      again = true;  // the board is at power-up, its start point set
    }
  }
  trace.End(board.machine().ticks(), status);
  pc::Attach(nullptr);
  return status;
}

}  // namespace host
