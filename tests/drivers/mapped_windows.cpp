#include <X11/Xlib.h>
#include <poll.h>

#include "card_process.h"

namespace drivers_test {
namespace {

int CountMapped(const std::string& name) {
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

}  // namespace

// Counted in a child process, so that an X server that stops answering
// (seen on busy shared machines) costs the test a few seconds, not for ever.
int MappedWindows(const std::string& name) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    int mapped = CountMapped(name);
    ssize_t wrote = write(fds[1], &mapped, sizeof mapped);
    _exit(wrote == sizeof mapped ? 0 : 1);
  }
  close(fds[1]);
  int mapped = -1;
  pollfd ready{fds[0], POLLIN, 0};
  if (child > 0 && poll(&ready, 1, 5000) > 0 && read(fds[0], &mapped, sizeof mapped) != sizeof mapped) mapped = -1;
  close(fds[0]);
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return mapped;
}

}  // namespace drivers_test
