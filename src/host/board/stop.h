// Requests to end the show at once (SIGINT, SIGTERM, SIGHUP, SIGQUIT; on
// Windows Ctrl-C, Ctrl-Break and the console closed; a closed window,
// standard output gone): they take the show's own exit
// path, from the main thread's next wait.
#pragma once

namespace host {

struct StopRequested {};

// Catches the system's stop requests (system.h says which).
void InstallStopSignals();
void RequestStop();
// Whether a stop has been asked for since the program started, answered or
// not: the exit path's own waits look at it.
bool StopWasRequested();
// Throws StopRequested if a stop was asked for; each request is answered once.
void CheckStop();

}  // namespace host
