/*
 * Keeps a stop request in two flags: one that CheckStop clears as it throws, and one that stays
 * set once a stop was asked for.
 */
#include "host/board/stop.h"

#include <atomic>

#include "host/board/system.h"

namespace host {
namespace {
std::atomic<bool> stop_requested{false};  // and not yet answered
std::atomic<bool> stop_asked{false};
}  // namespace

void InstallStopSignals() { system::CatchStopRequests(&RequestStop); }

void RequestStop() {
  stop_asked.store(true);
  stop_requested.store(true);
}
bool StopWasRequested() { return stop_asked.load(); }
void CheckStop() {
  if (stop_requested.exchange(false)) throw StopRequested{};
}

}  // namespace host
