// The window system under SDL on Linux: X. The wake is an eventfd of our
// own, watched beside the X connection, so the window's thread sleeps until
// there is something to do. The X server going away: Xlib reports a lost
// connection on the thread that met it and ends the process if told of it
// returns; here the program's own ending takes over instead. A GPU shows
// itself as a device node and as the server's direct rendering.
#include "host/sdl/window_system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string_view>

namespace host::window_system {
namespace {
void (*on_lost)() = nullptr;

Display* DisplayOf(SDL_Window* window) {
  if (window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

int LostConnection(Display*) {
  on_lost();
  std::abort();  // on_lost never comes back
}

// Mesa's and the others' GPUs under /dev/dri, the proprietary NVIDIA
// driver's beside them.
bool MayHaveGpuDevice() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidia0", error)) return true;
  return !std::filesystem::is_empty("/dev/dri", error) && !error;
}

// Whether the window's X server lets a client draw straight on a GPU (DRI2,
// DRI3 or NVIDIA's GLX); without, OpenGL runs on the processor. True where
// the window system is not X, which cannot be told so.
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

int WakeDescriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

void Prepare() {}

QuietStandardError::QuietStandardError() : saved_(dup(STDERR_FILENO)) {
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

EventWait::EventWait()
    : handle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventWait::~EventWait() {
  if (WakeDescriptor(handle_) >= 0) close(WakeDescriptor(handle_));
}

void EventWait::Wake() {
  const std::uint64_t one = 1;
  if (write(WakeDescriptor(handle_), &one, sizeof one) < 0) return;  // the count is full: a wake is pending anyway
}

void EventWait::Wait(SDL_Window* window) {
  constexpr int kEventLookMilliseconds = 10;
  constexpr int kWatchedLookMilliseconds = 250;  // in case Xlib read events that SDL has not taken
  pollfd watched[2] = {{WakeDescriptor(handle_), POLLIN, 0}, {-1, POLLIN, 0}};
  int timeout = kEventLookMilliseconds;
  if (Display* display = DisplayOf(window)) {
    watched[1].fd = ConnectionNumber(display);
    // Events Xlib has read already, which SDL has not taken yet, no longer
    // show on the connection's descriptor.
    timeout = XEventsQueued(display, QueuedAlready) > 0 ? 0 : kWatchedLookMilliseconds;
  }
  poll(watched, 2, timeout);
  std::uint64_t count = 0;
  if (read(WakeDescriptor(handle_), &count, sizeof count) < 0) return;  // nothing was pending
}

void OnDisplayLost(void (*lost)()) {
  if (std::string_view(SDL_GetCurrentVideoDriver()) != "x11") return;
  on_lost = lost;
  XSetIOErrorHandler(&LostConnection);
}

std::optional<std::string> WhyNoGpu(SDL_Window* window) {
  if (!MayHaveGpuDevice()) return "no GPU device";
  if (!XRendersDirect(window)) return "no direct rendering on the X server";
  return std::nullopt;
}

bool WindowManagerTakesFullscreen(SDL_Window* window) {
  Display* display = DisplayOf(window);
  if (display == nullptr) return true;
  // Such a window manager (one that follows the common desktop
  // conventions) names its own window on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* value = nullptr;
  const bool read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &left, &value) == Success;
  if (value != nullptr) XFree(value);
  return read && type == XA_WINDOW && count == 1;
}

}  // namespace host::window_system
