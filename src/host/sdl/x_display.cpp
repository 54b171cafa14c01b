#include "host/sdl/x_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace host {
namespace {
void (*on_lost)() = nullptr;

Display* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

int LostConnection(Display*) {
  on_lost();
  std::abort();  // on_lost never comes back
}
}  // namespace

void OnXDisplayLost(void (*lost)()) {
  on_lost = lost;
  XSetIOErrorHandler(&LostConnection);
}

int XEventDescriptor(SDL_Window* window) {
  Display* display = DisplayOf(window);
  return display != nullptr ? ConnectionNumber(display) : -1;
}

bool XEventsAlreadyRead(SDL_Window* window) {
  Display* display = DisplayOf(window);
  return display != nullptr && XEventsQueued(display, QueuedAlready) > 0;
}

}  // namespace host
