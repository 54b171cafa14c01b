// The window system under SDL on Windows. The window's thread sleeps in
// MsgWaitForMultipleObjectsEx on an event of our own and the thread's
// window messages, which SDL's windows, made on this thread, receive. The
// system's timer ticks at 15.6 ms unless asked for 1 ms, too coarse for
// the retrace's 14.3 ms; windows are drawn in the screen's own pixels
// (per-monitor DPI awareness) rather than enlarged by the system. The
// renderer SDL makes (Direct3D, OpenGL or its software one) tells whether a
// GPU draws.
#include "host/sdl/window_system.h"

#include <SDL.h>
#include <windows.h>
#include <timeapi.h>

namespace host::window_system {
namespace {
HANDLE EventOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
}  // namespace

void Prepare() {
  timeBeginPeriod(1);
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

// SDL's Windows back ends report through SDL's log, which is dropped.
QuietStandardError::QuietStandardError() = default;
QuietStandardError::~QuietStandardError() = default;

EventWait::EventWait() : handle_(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr))) {}

EventWait::~EventWait() {
  if (EventOf(handle_) != nullptr) CloseHandle(EventOf(handle_));
}

void EventWait::Wake() { SetEvent(EventOf(handle_)); }

void EventWait::Wait(SDL_Window* window) {
  constexpr DWORD kEventLookMilliseconds = 10;
  constexpr DWORD kWindowLookMilliseconds = 250;
  const HANDLE wake = EventOf(handle_);
  // Messages already in the queue, seen or not, end the wait at once.
  MsgWaitForMultipleObjectsEx(1, &wake, window != nullptr ? kWindowLookMilliseconds : kEventLookMilliseconds,
                              QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

void OnDisplayLost(void (*)()) {}

std::optional<std::string> WhyNoGpu(SDL_Window*) { return std::nullopt; }

bool WindowManagerTakesFullscreen(SDL_Window*) { return true; }

}  // namespace host::window_system
