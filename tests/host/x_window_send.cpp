// Test helper: acts on the show's window as a window manager or a user
// would. "close" asks the window to close (WM_DELETE_WINDOW); "key K"
// presses the key named K (Escape, F12...) in it and releases it 200 ms
// later; "tap K" releases it at once, as a tool sending keys does; "name"
// prints the window's whole title; "grab" prints where the window is on the
// screen and its size ("X Y WIDTH HEIGHT" and a line end), then what it
// shows, three bytes (red, green, blue) a pixel, row by row. The
// window is the first whose title begins with TITLE; exits 1 if none does.
//   x_window_send DISPLAY TITLE close | key KEYSYM | tap KEYSYM | name | grab
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <unistd.h>

namespace {

Window FindByTitle(Display* display, Window window, const char* title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    const bool found = std::strncmp(name, title, std::strlen(title)) == 0;
    XFree(name);
    if (found) return window;
  }
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
    for (unsigned int i = 0; i < count && found == 0; ++i) found = FindByTitle(display, children[i], title);
    if (children != nullptr) XFree(children);
  }
  return found;
}

void SendClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
}

void SendKey(Display* display, Window window, KeySym key, int type) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.display = display;
  event.xkey.window = window;
  event.xkey.root = DefaultRootWindow(display);
  event.xkey.time = CurrentTime;
  event.xkey.same_screen = True;
  event.xkey.keycode = XKeysymToKeycode(display, key);
  XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
}

// The window may be gone by the time the key comes up: the show has ended.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

int Shift(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

bool Grab(Display* display, Window window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return false;
  int x = 0;
  int y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  std::printf("%d %d %d %d\n", x, y, attributes.width, attributes.height);
  for (int row = 0; row < attributes.height; ++row) {
    for (int column = 0; column < attributes.width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      for (const unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask})
        std::putchar(static_cast<int>((pixel & mask) >> Shift(mask)));
    }
  }
  XDestroyImage(image);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool close = argc == 4 && std::strcmp(argv[3], "close") == 0;
  const bool name = argc == 4 && std::strcmp(argv[3], "name") == 0;
  const bool grab = argc == 4 && std::strcmp(argv[3], "grab") == 0;
  const bool tap = argc == 5 && std::strcmp(argv[3], "tap") == 0;
  const bool key = argc == 5 && (tap || std::strcmp(argv[3], "key") == 0) && XStringToKeysym(argv[4]) != NoSymbol;
  if (!close && !key && !name && !grab) {
    std::fputs("usage: x_window_send DISPLAY TITLE close | key KEYSYM | tap KEYSYM | name | grab\n", stderr);
    return 2;
  }
  Display* display = XOpenDisplay(argv[1]);
  if (display == nullptr) return 1;
  const Window window = FindByTitle(display, DefaultRootWindow(display), argv[2]);
  if (window == 0) {
    XCloseDisplay(display);
    return 1;
  }
  XSetErrorHandler(&IgnoreErrors);
  if (grab) {
    if (!Grab(display, window)) {
      XCloseDisplay(display);
      return 1;
    }
  } else if (name) {
    char* title = nullptr;
    if (XFetchName(display, window, &title) != 0 && title != nullptr) {
      std::puts(title);
      XFree(title);
    }
  } else if (close) {
    SendClose(display, window);
  } else {
    const KeySym symbol = XStringToKeysym(argv[4]);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    SendKey(display, window, symbol, KeyPress);
    XSync(display, False);
    if (!tap) usleep(200000);  // long enough for a tick to see the key down on the port itself
    SendKey(display, window, symbol, KeyRelease);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
