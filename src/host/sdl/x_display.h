// The X server going away under the window host. Xlib reports a lost
// connection on the thread that met it and ends the process if told of it
// returns; here the program's own ending takes over instead.
#pragma once

struct SDL_Window;

namespace host {

// From now on a lost X connection (any of the process's) calls lost, which
// must not return. Does nothing unless the window system is X.
void OnXDisplayLost(void (*lost)());

// The descriptor of the X connection that brings the window's events, or -1
// when the window system is not X.
int XEventDescriptor(SDL_Window* window);
// Whether Xlib has already read events that SDL has not taken yet, which the
// connection's descriptor no longer shows.
bool XEventsAlreadyRead(SDL_Window* window);

}  // namespace host
