// Kept apart from the tests: Xlib's macros (None, Bool, Status) break GoogleTest's headers.
#include "tests/e2e/window/x_pointer.h"

#include <X11/Xlib.h>

namespace window_e2e {

bool MovePointerToCorner(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

}  // namespace window_e2e
