#include "host/x_display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace host {
namespace {
void (*on_lost)() = nullptr;

int LostConnection(Display*) {
  on_lost();
  std::abort();  // on_lost never comes back
}
}  // namespace

void OnXDisplayLost(void (*lost)()) {
  on_lost = lost;
  XSetIOErrorHandler(&LostConnection);
}

}  // namespace host
