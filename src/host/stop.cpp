#include "host/stop.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {
std::atomic<bool> stop_requested{false};
extern "C" void OnStopSignal(int) { stop_requested.store(true); }
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void RequestStop() { stop_requested.store(true); }
bool StopWasRequested() { return stop_requested.load(); }
void CheckStop() {
  if (stop_requested.load()) throw StopRequested{};
}

}  // namespace host
