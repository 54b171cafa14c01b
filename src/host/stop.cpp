/*
 * Keeps one flag that signals and other threads set, and that CheckStop turns into an exception on
 * its caller's thread.
 */
#include "host/stop.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {
std::atomic<bool> stop_requested{false};
extern "C" void OnStopSignal(int) { stop_requested.store(true); }
}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

void RequestStop() { stop_requested.store(true); }
void CheckStop() {
  // Requests made before a check merge into one throw.
  if (stop_requested.exchange(false)) throw StopRequested{};
}

}  // namespace host
