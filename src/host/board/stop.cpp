#include "host/board/stop.h"

#include <atomic>
#include <csignal>

namespace host {
namespace {
std::atomic<bool> stop_requested{false};  // and not yet answered
std::atomic<bool> stop_asked{false};
extern "C" void OnStopSignal(int) {
  stop_asked.store(true);
  stop_requested.store(true);
}
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}  // namespace

void InstallStopSignals() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

void RequestStop() { OnStopSignal(0); }
bool StopWasRequested() { return stop_asked.load(); }
void CheckStop() {
  if (stop_requested.exchange(false)) throw StopRequested{};
}

}  // namespace host
