// What the SDL platform asks of the window system under SDL, beside SDL
// itself, in one source a system (window_system_x11.cpp,
// window_system_windows.cpp): waiting for the window's events or a wake
// from another thread, a lost display, whether drawing can reach a GPU at
// all, and whether a window manager makes full screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct SDL_Window;

namespace host::window_system {

// What the process asks of the system for a show in real time, before SDL
// starts (on Windows: a 1 ms timer, the window's pixels unscaled by DPI).
void Prepare();

// Sound and video back ends print their own complaints straight to the
// standard error while SDL probes them; the one line that matters is ours.
class QuietStandardError {
 public:
  QuietStandardError();
  ~QuietStandardError();
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// The window thread's sleep, which any thread can end.
class EventWait {
 public:
  EventWait();
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;
  // Any thread: ends a Wait now or soon.
  void Wake();
  // Until a Wake or an event for the window; without a window, up to the
  // time between two looks at the events.
  void Wait(SDL_Window* window);

 private:
  std::intptr_t handle_;  // the system's own object: a descriptor, a HANDLE
};

// From now on a lost display connection (any of the process's) calls lost,
// which must not return. Only X loses its display under a window.
void OnDisplayLost(void (*lost)());

// Why OpenGL or Direct3D would run on the processor whatever renderer is
// asked for, where the system tells so before one is made; none if it may
// reach a GPU (the renderer's own name decides then).
std::optional<std::string> WhyNoGpu(SDL_Window* window);

// Whether a window manager runs that takes full-screen requests; where none
// does (an X server alone, as under Xvfb) the window is laid over the
// screen by hand.
bool WindowManagerTakesFullscreen(SDL_Window* window);

}  // namespace host::window_system
