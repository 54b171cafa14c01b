// Requests to end the show at once (SIGINT, SIGTERM, a closed window): they
// take the show's own exit path, from the main thread's next wait.
#pragma once

namespace host {

struct StopRequested {};

void InstallStopSignals();
void RequestStop();
// Throws StopRequested if a stop was asked for; each request is answered once.
void CheckStop();

}  // namespace host
