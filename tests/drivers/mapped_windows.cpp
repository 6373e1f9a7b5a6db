#include <X11/Xlib.h>

#include "card_process.h"

namespace drivers_test {

int MappedWindows(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return -1;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  int mapped = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable) ++mapped;
    }
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return mapped;
}

}  // namespace drivers_test
