// The X server going away under the window host. Xlib reports a lost
// connection on the thread that met it and ends the process if told of it
// returns; here the program's own ending takes over instead.
#pragma once

namespace host {

// From now on a lost X connection (any of the process's) calls lost, which
// must not return. Does nothing unless the window system is X.
void OnXDisplayLost(void (*lost)());

}  // namespace host
