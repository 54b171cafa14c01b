/*
 * Reaches X through the connection that SDL already holds for a window, and passes a lost
 * connection on to the program. DisplayOf gives null when SDL does not run on X, and each query
 * then falls back to its own default: no descriptor, no events read, and yes to direct rendering
 * and full screen.
 */
#include "host/sdl/x_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <initializer_list>

namespace host {
namespace {
void (*on_lost)() = nullptr;

Display* DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL fills the structure according to this version, so it must be set before the call.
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
  // Stored before the handler goes in, so LostConnection finds it set.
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

bool XRendersDirect(SDL_Window* window) {
  Display* display = DisplayOf(window);
  if (display == nullptr) return true;
  int opcode = 0;
  int event = 0;
  int error = 0;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

bool XWindowManagerTakesFullscreen(SDL_Window* window) {
  Display* display = DisplayOf(window);
  if (display == nullptr) return true;
  // Such a window manager names its own window on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // With only_if_exists True, None means that no client has ever used the name, so no such window
  // manager has run.
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const bool read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &left, &value) == Success;
  if (value != nullptr) XFree(value);
  // A missing property also reads as Success, with type None and count 0, hence the further tests.
  return read && type == XA_WINDOW && count == 1;
}

}  // namespace host
