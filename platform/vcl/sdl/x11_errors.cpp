#include "vcl/sdl/x11_errors.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <set>
#include <string>
#include <tuple>

namespace vcl::sdl {

namespace {

XErrorTrap* g_trap = nullptr;

std::set<std::tuple<int, int, int>>& Seen() {
  static auto* seen = new std::set<std::tuple<int, int, int>>;
  return *seen;
}

int OnXError(::Display* display, XErrorEvent* e) {
  for (XErrorTrap* t = g_trap; t; t = t->Outer()) {
    if (t->Catch(display, e->error_code)) return 0;
  }
  if (!Seen().insert({e->error_code, e->request_code, e->minor_code}).second) return 0;
  // Neither text lookup sends a request, as a handler must not.
  char what[160] = "";
  XGetErrorText(display, e->error_code, what, sizeof what);
  char request[80] = "";
  std::string number = std::to_string(e->request_code);
  XGetErrorDatabaseText(display, "XRequest", number.c_str(), "", request, sizeof request);
  std::fprintf(stderr,
               "tunedesk: X error ignored: %s, request %d.%d%s%s%s, resource 0x%lx "
               "(further errors of this kind are not logged)\n",
               what, e->request_code, e->minor_code, *request ? " (" : "", request, *request ? ")" : "",
               e->resourceid);
  std::fflush(stderr);
  return 0;
}

}  // namespace

void InstallXErrorHandler() { XSetErrorHandler(OnXError); }

XErrorTrap::XErrorTrap(_XDisplay* display) : display_(display), outer_(g_trap) {
  InstallXErrorHandler();
  g_trap = this;
}

XErrorTrap::~XErrorTrap() { g_trap = outer_; }

bool XErrorTrap::Catch(::Display* display, int error_code) {
  if (display != display_ || error_code != BadAccess) return false;
  refused_ = true;
  return true;
}

}  // namespace vcl::sdl
