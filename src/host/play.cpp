#include "host/play.h"

#include "app/show.h"
#include "host/stop.h"
#include "pc/board.h"

namespace host {

int Play(pc::HostBoard& board, output::Trace& trace) {
  pc::Attach(&board);
  app::ResetShowState();
  int status = 0;
  try {
    try {
      app::RunShow();
    } catch (const StopRequested&) {
      app::ShutDown();
    }
  } catch (const pc::Terminated& end) {
    status = end.status;
  }
  trace.End(board.machine().ticks(), status);
  pc::Attach(nullptr);
  return status;
}

}  // namespace host
