// Kept apart from the tests: Xlib's macros (None, Bool, Status) break GoogleTest's headers.
#include "tests/e2e/window/x_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace window_e2e {

bool MovePointerToCorner(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return false;
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 0, 0);
  XSync(display, False);
  XCloseDisplay(display);
  return true;
}

namespace {
// Where a channel mask's lowest bit lies.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++shift;
  return shift;
}
}  // namespace

testing_support::Pixels ShownPixels(const std::string& name, const std::string& title) {
  testing_support::Pixels shown;
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return shown;
  // Xlib's own handler ends the process on an error (a window gone, or reaching past the
  // screen): the read then fails and the test says so.
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  XWindowAttributes attributes{};
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !found; ++i) {
      char* windowName = nullptr;
      if (XFetchName(display, children[i], &windowName) && windowName) {
        if (title == windowName && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
          found = children[i];
        XFree(windowName);
      }
    }
    if (children) XFree(children);
  }
  XImage* image = found ? XGetImage(display, found, 0, 0, unsigned(attributes.width),
                                    unsigned(attributes.height), AllPlanes, ZPixmap)
                        : nullptr;
  if (image) {
    const int r = ShiftOf(image->red_mask), g = ShiftOf(image->green_mask), b = ShiftOf(image->blue_mask);
    shown.w = image->width, shown.h = image->height;
    shown.rgba.resize(size_t(shown.w) * size_t(shown.h) * 4);
    for (int y = 0; y < shown.h; ++y)
      for (int x = 0; x < shown.w; ++x) {
        const unsigned long p = XGetPixel(image, x, y);
        uint8_t* out = &shown.rgba[(size_t(y) * size_t(shown.w) + size_t(x)) * 4];
        out[0] = uint8_t((p & image->red_mask) >> r);
        out[1] = uint8_t((p & image->green_mask) >> g);
        out[2] = uint8_t((p & image->blue_mask) >> b);
        out[3] = 255;
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  XSetErrorHandler(previous);
  return shown;
}

}  // namespace window_e2e
