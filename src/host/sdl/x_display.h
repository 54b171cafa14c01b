// What the window host asks of X itself, beside SDL. The X server going
// away: Xlib reports a lost connection on the thread that met it and ends
// the process if told of it returns; here the program's own ending takes
// over instead. The window's events, and what the server and its window
// manager will do for the window.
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

// Whether the window's X server lets a client draw straight on a GPU (DRI2,
// DRI3 or NVIDIA's GLX); without, OpenGL runs on the processor. True where
// the window system is not X, which cannot be told so.
bool XRendersDirect(SDL_Window* window);
// Whether a window manager runs that takes full-screen requests (one that
// follows the common desktop conventions); true where the window system is
// not X.
bool XWindowManagerTakesFullscreen(SDL_Window* window);

}  // namespace host
